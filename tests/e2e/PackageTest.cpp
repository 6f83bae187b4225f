// The zip of make dist as a player gets it. Read as it is (no display needed, make check-dist):
// one folder named for the version with the files a player needs, Windows line endings in the
// texts, glimmerfen.exe's manifest, version resource and icon, the DLLs it imports that Windows 7
// lacks named in the README, and a release tag naming the same version. Then run (make e2e, under
// Wine): unpacked into an empty folder of its own, started from there with nothing but what the
// zip holds (its config.ini with a bordered window, its Shaders), seen drawing frames, and ended
// with Escape; and the same in a Wine prefix made for the run, as a player on Linux has one.
#include "GameRun.h"
#include "PackageFiles.h"
#include "Scene.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using e2e::Capture;
using e2e::GameRun;
using e2e::Image;
using e2e::ShellQuote;

const char* ZipPath()
{
    const char* zip = std::getenv("GLIMMERFEN_PACKAGE");
    return zip && *zip ? zip : nullptr;
}
constexpr const char* kNoZip = "GLIMMERFEN_PACKAGE names no zip (make check-dist and make e2e set it to the zip of make dist)";

// What a player needs in the zip's folder.
const char* const kZipFiles[] = {"glimmerfen.exe", "config.ini", "Shaders/main.hlsl", "Shaders/test.hlsl",
                                 "Shaders/plain.hlsl", "README.txt", "LICENSE.txt", "licences/Bullet.txt",
                                 "licences/CORE-MATH.txt", "licences/mingw-w64-runtime.txt",
                                 "licences/gcc-runtime-library-exception.txt", "licences/GPL-3.txt"};

// The zip unpacked once for the checks that read it.
struct UnpackedZip {
    explicit UnpackedZip(const std::string& zip) : file(zip)
    {
        int status = -1;
        unzipLog = Capture("unzip -q " + ShellQuote(zip) + " -d " + ShellQuote(work.Path().string()) + " 2>&1", &status);
        unzipped = status == 0;
        top = "glimmerfen-" + e2e::PackageVersion();
        folder = work.Path() / top;
    }
    fs::path file;
    e2e::TemporaryFolder work{"glimmerfen-zip"};
    bool unzipped = false;
    std::string unzipLog, top;
    fs::path folder;   // where the one folder of the zip should be
    fs::path Exe() const { return folder / "glimmerfen.exe"; }
};

const UnpackedZip& Zip()
{
    static const UnpackedZip zip(ZipPath());
    return zip;
}

// A resource of glimmerfen.exe as its bytes (wrestool, of icoutils); type 24 the manifest, 16 the
// version, 14 the icon group.
std::string Resource(const fs::path& exe, int type, const std::string& name = "")
{
    return Capture("wrestool -x --raw --type=" + std::to_string(type) + (name.empty() ? "" : " --name=" + name) +
                   " " + ShellQuote(exe.string()) + " 2>/dev/null");
}

// The runs of at least four printable UTF-16 characters (the strings of a version resource).
std::vector<std::string> Utf16Strings(const std::string& bytes)
{
    std::vector<std::string> strings;
    std::string run;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned char low = bytes[i], high = bytes[i + 1];
        if (high == 0 && ((low >= 0x20 && low < 0x7f) || low == '\t')) {
            run += static_cast<char>(low);
            continue;
        }
        if (run.size() >= 4)
            strings.push_back(run);
        run.clear();
    }
    if (run.size() >= 4)
        strings.push_back(run);
    return strings;
}

uint32_t Little32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

class ZipChecks : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZipPath()) << kNoZip;
        ASSERT_TRUE(Zip().unzipped) << "unzip " << Zip().file << " failed:\n" << Zip().unzipLog;
        ASSERT_TRUE(fs::is_directory(Zip().folder)) << Zip().file << " holds no folder " << Zip().top;
    }
};

// gtest names a fixture's tests after the fixture's class: these are the Package suite's.
using Package = ZipChecks;

TEST_F(Package, ZipHoldsOneFolderNamedForTheVersionWithThePlayersFiles)
{
    EXPECT_EQ(Zip().file.filename().string(), Zip().top + "-win64.zip");
    EXPECT_EQ(e2e::Join(e2e::Entries(Zip().work.Path()), " "), Zip().top) << "the zip's top level";
    for (const char* file : kZipFiles)
        EXPECT_TRUE(fs::is_regular_file(Zip().folder / file)) << file << " is not in the zip";
}

TEST_F(Package, ZipTextsForPlayersEndEveryLineInCrLf)
{
    std::vector<fs::path> texts{"README.txt", "LICENSE.txt", "config.ini"};
    for (const std::string& name : e2e::Entries(Zip().folder / "licences"))
        texts.push_back(fs::path("licences") / name);
    for (const fs::path& text : texts) {
        const std::string bytes = e2e::ReadFile(Zip().folder / text);
        const long lines = std::count(bytes.begin(), bytes.end(), '\n');
        long crlf = 0;
        for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2))
            ++crlf;
        // A file with no line ending at all would pass a count of bare line feeds.
        EXPECT_TRUE(lines > 0 && crlf == lines) << text << ": " << crlf << " of " << lines << " lines end in CR LF";
    }
    const std::vector<std::string> readme = e2e::Lines(e2e::ReadFile(Zip().folder / "README.txt"));
    EXPECT_TRUE(!readme.empty() && readme.front() == "Glimmerfen " + e2e::PackageVersion() + "\r")
        << "README.txt does not start with Glimmerfen " << e2e::PackageVersion();
}

TEST_F(Package, ZipProgramCarriesOneManifestForPerMonitorDpiSupportedWindowsAndAsInvoker)
{
    const std::string manifest = Resource(Zip().Exe(), 24, "1");
    ASSERT_FALSE(manifest.empty()) << "glimmerfen.exe has no application manifest";
    for (const std::string& want :
         {std::string(R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>)"),
          std::string(R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>)"),
          std::string(R"(level="asInvoker")"),
          // Windows 7, 8, 8.1, 10 and 11
          std::string("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"), std::string("{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"),
          std::string("{1f676c76-80e1-4239-95bb-83d0f6d0da78}"), std::string("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),
          "version=\"" + e2e::PackageVersion() + ".0\""})
        EXPECT_NE(manifest.find(want), std::string::npos) << "the manifest lacks " << want;
    // A second manifest (a toolchain's default one) would make Windows refuse to start it.
    const std::string listing = Capture("wrestool -l --type=24 " + ShellQuote(Zip().Exe().string()) + " 2>/dev/null");
    EXPECT_EQ(e2e::Lines(listing).size(), 1u) << "glimmerfen.exe's manifests:\n" << listing;
}

TEST_F(Package, ZipProgramCarriesTheProjectsVersion)
{
    const std::string resource = Resource(Zip().Exe(), 16);
    ASSERT_FALSE(resource.empty()) << "glimmerfen.exe has no version resource";
    // Its strings are UTF-16, each key followed by its value.
    const std::vector<std::string> strings = Utf16Strings(resource);
    const std::string version = e2e::PackageVersion();
    struct Pair {
        std::string key, value;
        bool prefix;
    };
    for (const Pair& pair : {Pair{"ProductName", "Glimmerfen", false}, Pair{"FileVersion", version, false},
                             Pair{"ProductVersion", version, false}, Pair{"OriginalFilename", "glimmerfen.exe", false},
                             Pair{"FileDescription", "Glimmerfen, ", true}}) {
        const auto key = std::find(strings.begin(), strings.end(), pair.key);
        const bool found = key != strings.end() && key + 1 != strings.end() &&
                           (pair.prefix ? (key + 1)->rfind(pair.value, 0) == 0 : *(key + 1) == pair.value);
        EXPECT_TRUE(found) << "the version resource lacks " << pair.key << " " << pair.value << " (has: "
                           << e2e::Join(strings, "|") << ")";
    }
    // The numeric version (VS_FIXEDFILEINFO, after its signature FEEF04BD and structure version
    // 1.0): major.minor, then patch.0.
    int major = 0, minor = 0, patch = 0;
    char dot = 0;
    std::istringstream(version) >> major >> dot >> minor >> dot >> patch;
    const size_t fixed = resource.find("\xbd\x04\xef\xfe");
    ASSERT_NE(fixed, std::string::npos) << "the version resource has no fixed file information";
    ASSERT_LE(fixed + 16, resource.size());
    EXPECT_EQ(Little32(resource, fixed + 4), 0x00010000u) << "the fixed file information's structure version";
    EXPECT_EQ(Little32(resource, fixed + 8), static_cast<uint32_t>(major << 16 | minor))
        << "the file version's major.minor, for " << version;
    EXPECT_EQ(Little32(resource, fixed + 12), static_cast<uint32_t>(patch << 16)) << "the file version's patch.0, for "
                                                                                  << version;
}

TEST_F(Package, ZipProgramCarriesItsIconFrom16To256Pixels)
{
    // The icon group: reserved, type, count, then 14 bytes per image (width first, 0 for 256).
    const std::string group = Resource(Zip().Exe(), 14);
    ASSERT_GE(group.size(), 6u) << "glimmerfen.exe has no icon";
    const int count = static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5]) << 8;
    EXPECT_GE(count, 4) << "glimmerfen.exe's icon group has " << count << " images, not 16 to 256 pixels";
    std::vector<int> widths;
    for (int i = 0; i < count && 6 + 14 * (i + 1) <= static_cast<int>(group.size()); ++i) {
        const int width = static_cast<unsigned char>(group[6 + 14 * i]);
        widths.push_back(width == 0 ? 256 : width);
    }
    for (int want : {16, 256})
        EXPECT_NE(std::find(widths.begin(), widths.end(), want), widths.end())
            << "glimmerfen.exe's icon has no " << want << " pixel image";
}

TEST_F(Package, ZipProgramsImportsThatWindows7LacksAreNamedInTheReadme)
{
    // The oldest Windows the manifest names is 7 SP1: these DLLs come with it (Direct3D 11 and
    // DXGI since SP1). Any other import is a requirement the player has to be told of.
    const std::vector<std::string> withWindows7{"kernel32.dll", "user32.dll", "gdi32.dll", "shlwapi.dll",
                                               "msvcrt.dll",   "d3d11.dll",  "dxgi.dll",  "xinput9_1_0.dll"};
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    const std::string readme = lower(e2e::ReadFile(Zip().folder / "README.txt"));
    std::vector<std::string> imports;
    for (const std::string& line :
         e2e::Lines(Capture("x86_64-w64-mingw32-objdump -p " + ShellQuote(Zip().Exe().string()) + " 2>/dev/null")))
        if (line.rfind("\tDLL Name: ", 0) == 0)
            imports.push_back(line.substr(11));
    ASSERT_FALSE(imports.empty()) << "glimmerfen.exe imports no DLLs (objdump read nothing)";
    for (const std::string& dll : imports) {
        if (std::find(withWindows7.begin(), withWindows7.end(), lower(dll)) == withWindows7.end()) {
            EXPECT_NE(readme.find(lower(dll)), std::string::npos)
                << "glimmerfen.exe imports " << dll << ", which Windows 7 lacks and README.txt does not name";
        }
    }
}

// A release is its version tagged: a tag on this commit that names another version is a mistake.
TEST_F(Package, ZipVersionIsTheReleaseTagsOfThisCommit)
{
    const char* repo = std::getenv("GLIMMERFEN_REPO");
    ASSERT_TRUE(repo && *repo) << "GLIMMERFEN_REPO names no repository";
    int status = -1;
    const std::string tags = Capture("git -C " + ShellQuote(repo) + " tag --points-at HEAD 'v*' 2>&1", &status);
    ASSERT_EQ(status, 0) << "git could not list the tags of " << repo << ":\n" << tags;
    const std::vector<std::string> names = e2e::Lines(tags);
    if (!names.empty()) {
        EXPECT_NE(std::find(names.begin(), names.end(), "v" + e2e::PackageVersion()), names.end())
            << "this commit is tagged " << e2e::Join(names, " ") << ", but the project's version is "
            << e2e::PackageVersion();
    }
}

// The input display paints a held key pure blue; nothing else on screen is.
long HeldKeyPixels(const Image& image, const e2e::Area& area)
{
    long count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (image.At(x, y) == e2e::Rgb{0, 0, 255})
                ++count;
    return count;
}

TEST_F(Package, RunsFromAFreshFolderDrawsFramesAndEscapeEndsItWithCodeZero)
{
    // Unpacked again, as a player's download, so that nothing the other checks did is in it.
    const UnpackedZip fresh(ZipPath());
    ASSERT_TRUE(fresh.unzipped) << fresh.unzipLog;
    // The zip's one folder is named as the zip, without the platform.
    std::string name = fs::path(ZipPath()).stem().string();
    name = name.substr(0, name.rfind("-win64"));
    ASSERT_EQ(fresh.top, name) << "the folder in " << ZipPath();
    for (const char* file : kZipFiles)
        EXPECT_TRUE(fs::is_regular_file(fresh.folder / file)) << file << " is not in " << ZipPath();

    GameRun::Options options;
    options.name = "package";
    options.folder = fresh.folder.string();
    options.program = e2e::Program{e2e::Launch::Wine, fresh.Exe().string()};
    GameRun run(options);

    ASSERT_TRUE(run.WaitForMainWindow()) << "no window titled Glimmerfen; log:\n" << run.Log();
    // The shipped config.ini gives the window a frame, so its client area is neither at 0, 0 nor
    // 1440 x 900.
    const e2e::Area area = e2e::WindowArea(run.Window());
    ASSERT_GT(area.width, 0) << "no geometry for window " << run.Window();

    // Frames drawn, seen through the input display: the bound W key turns blue while it is held
    // and back when it is let go, two changes that only new frames can show.
    Image shot;
    ASSERT_TRUE(run.FocusWindow());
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

// White text, the colour of the statistics panel's, within a box of the picture.
long TextPixels(const Image& image, int left, int top, int width, int height)
{
    long count = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            const e2e::Rgb p = image.At(x, y);
            if (p.r >= 200 && p.g >= 200 && p.b >= 200)
                ++count;
        }
    return count;
}

// A Wine prefix as wine makes it on first use: none of the font replacements of the scripts that
// run the other checks, so neither "Arial" nor "Courier" is there, only what the system has.
TEST_F(Package, RunsInAFreshWinePrefixAndDrawsItsText)
{
    const UnpackedZip fresh(ZipPath());
    ASSERT_TRUE(fresh.unzipped) << fresh.unzipLog;
    // The window where the checks know the picture's layout; everything else is the zip's.
    std::ofstream(fresh.folder / "config.ini") << e2e::kConfig;
    const e2e::TemporaryFolder prefix("glimmerfen-prefix");
    const std::string wineprefix = "WINEPREFIX=" + prefix.Path().string();

    GameRun::Options options;
    options.name = "package-fresh-prefix";
    options.folder = fresh.folder.string();
    options.program = e2e::Program{e2e::Launch::Wine, fresh.Exe().string()};
    options.environment = {wineprefix};
    options.wineDebug = std::string(GameRun::kCountFrames) + ",+msgbox";
    {
        GameRun run(options);
        // Making the prefix takes wine a while before the program starts.
        ASSERT_TRUE(run.WaitForMainWindow()) << "no window titled Glimmerfen; log:\n" << run.Log();
        // The fonts are set up before the first frame: a failed start shows its boxes instead.
        const bool drawing = run.WaitForFrames(10, std::chrono::seconds(120));
        EXPECT_EQ(e2e::Join(run.MessageBoxTexts(), " | "), "") << "message boxes";
        ASSERT_TRUE(drawing) << "no frames; log:\n" << run.Log();

        // The statistics panel's first line, "FPS: ..." in "Courier" at 10 pixels, 260 pixels from
        // the right and 200 from the bottom.
        Image shot;
        EXPECT_TRUE(run.WaitFor("text", [](const Image& i) {
            return TextPixels(i, e2e::kWidth - 262, e2e::kHeight - 202, 100, 16) >= 30;
        }, shot)) << TextPixels(shot, e2e::kWidth - 262, e2e::kHeight - 202, 100, 16) << " white pixels where the FPS line is in "
                  << shot.path;
        const std::optional<int> code = run.QuitWithEscape();
        ASSERT_TRUE(code.has_value()) << "still running after Escape; log:\n" << run.Log();
        EXPECT_EQ(*code, 0) << run.Log();
    }
    // The prefix's own Wine server ends before its folder goes.
    Capture(wineprefix + " timeout 30 wineserver -w 2>/dev/null");
    const std::string registry = e2e::ReadFile(prefix.Path() / "user.reg");
    EXPECT_FALSE(registry.empty()) << "wine made no prefix in " << prefix.Path();
    EXPECT_EQ(registry.find("Fonts\\\\Replacements"), std::string::npos) << "the prefix has font replacements";
}

} // namespace
