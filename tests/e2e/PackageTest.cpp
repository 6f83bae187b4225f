// The zip of make dist as a player gets it: unpacked into an empty folder of its own, started from
// there with nothing but what the zip holds (its config.ini with a bordered window, its Shaders),
// seen drawing frames, and ended with Escape.
#include "GameRun.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

using e2e::GameRun;
using e2e::Image;

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the window is on the screen: the shipped config.ini gives it a frame, so its client area
// is neither at 0, 0 nor 1440 x 900.
Area WindowArea(const std::string& window)
{
    Area area;
    std::istringstream lines(e2e::Capture("xdotool getwindowgeometry --shell " + window + " 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (key == "X")
            area.x = value;
        else if (key == "Y")
            area.y = value;
        else if (key == "WIDTH")
            area.width = value;
        else if (key == "HEIGHT")
            area.height = value;
    }
    return area;
}

// The input display paints a held key pure blue; nothing else on screen is.
long HeldKeyPixels(const Image& image, const Area& area)
{
    long count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (image.At(x, y) == e2e::Rgb{0, 0, 255})
                ++count;
    return count;
}

TEST(Package, RunsFromAFreshFolderDrawsFramesAndEscapeEndsItWithCodeZero)
{
    const char* zip = std::getenv("GLIMMERFEN_PACKAGE");
    ASSERT_TRUE(zip && *zip) << "GLIMMERFEN_PACKAGE names no zip (make e2e sets it to the zip of make dist)";
    GameRun::Options options;
    options.name = "package";
    options.package = zip;
    GameRun run(options);

    namespace fs = std::filesystem;
    // The zip's one folder is named as the zip, without the platform.
    std::string name = fs::path(zip).stem().string();
    name = name.substr(0, name.rfind("-win64"));
    EXPECT_EQ(fs::path(run.Folder()).filename().string(), name) << "the folder in " << zip;
    for (const char* file : {"glimmerfen.exe", "config.ini", "Shaders/main.hlsl", "Shaders/test.hlsl",
                             "Shaders/plain.hlsl", "README.txt", "LICENSE.txt", "licences/Bullet.txt", "licences/CORE-MATH.txt",
                             "licences/mingw-w64-runtime.txt", "licences/gcc-runtime-library-exception.txt",
                             "licences/GPL-3.txt"})
        EXPECT_TRUE(fs::is_regular_file(fs::path(run.Folder()) / file)) << file << " is not in " << zip;

    ASSERT_TRUE(run.WaitForMainWindow()) << "no window titled Glimmerfen; log:\n" << run.Log();
    const Area area = WindowArea(run.Window());
    ASSERT_GT(area.width, 0) << "no geometry for window " << run.Window();

    // Frames drawn, seen through the input display: the bound W key turns blue while it is held
    // and back when it is let go, two changes that only new frames can show.
    Image shot;
    run.Xdotool("keydown w");
    EXPECT_TRUE(run.WaitFor("held", [&area](const Image& i) { return HeldKeyPixels(i, area) > 200; }, shot))
        << HeldKeyPixels(shot, area) << " blue pixels in " << shot.path;
    run.Xdotool("keyup w");
    EXPECT_TRUE(run.WaitFor("released", [&area](const Image& i) { return HeldKeyPixels(i, area) == 0; }, shot))
        << HeldKeyPixels(shot, area) << " blue pixels in " << shot.path;

    const std::optional<int> code = run.QuitWithEscape();
    ASSERT_TRUE(code.has_value()) << "still running after Escape; log:\n" << run.Log();
    EXPECT_EQ(*code, 0) << run.Log();
}

} // namespace
