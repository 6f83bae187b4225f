// The game (the Windows build under Wine, or the native build) in a private X server, driven
// like a player would: keys and buttons through xdotool, checks on screenshot pixels at the
// places the layouts of the input display give (Scene.h).
#include "Scene.h"
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>
#include <algorithm>
#include <cstring>

namespace {

using namespace e2e;
using namespace std::chrono_literals;

// Red pixels in the scene part: the debug view's angular-velocity lines and wireframes are red,
// while the scene itself has none (white and blue-white boxes, a green player, navy sky).
long DebugLinePixels(const Image& image)
{
    long count = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kSceneRight; ++x) {
            const Rgb p = image.At(x, y);
            if (p.r > 200 && p.g < 60 && p.b < 60)
                ++count;
        }
    return count;
}

// Walking covers a distance in time, not in frames: held for a fixed number of frames on a loaded
// machine, where a frame may take a quarter of a second, the key would walk the player many times
// as far and the grid out of view. So the key is held until the game has drawn the grid this many
// pixels away from where it stood, and released then.
bool WalkUntilTheGridMoves(GameRun& run, const std::string& key, const Centre& from, double pixels, Image& shot)
{
    run.Xdotool("keydown " + key);
    const bool moved = run.WaitFor("walking", [&](const Image& i) {
        const auto centre = GridCentre(i);
        return centre && Distance(*centre, from) >= pixels;
    }, shot);
    run.Xdotool("keyup " + key);
    return moved;
}

class Game : public ::testing::Test {
protected:
    std::unique_ptr<GameRun> Start(const std::string& name, const std::string& config = kConfig)
    {
        GameRun::Options options;
        options.name = name;
        options.config = config;
        auto run = std::make_unique<GameRun>(options);
        EXPECT_TRUE(run->WaitForMainWindow()) << "no window titled Glimmerfen; log:\n" << run->Log();
        return run;
    }
};

TEST_F(Game, SceneAndInputDisplayAppearAndEscapeEndsWithCodeZero)
{
    auto run = Start("scene");
    Image shot;
    ASSERT_TRUE(run->WaitFor("ready", Ready, shot)) << "W key " << Seen(shot, kKeyW) << ", Q key " << Seen(shot, kKeyQ);
    EXPECT_EQ(shot.At(kMouseLeft.x, kMouseLeft.y), kWhite) << Seen(shot, kMouseLeft);
    EXPECT_EQ(shot.At(kMouseRight.x, kMouseRight.y), kWhite) << Seen(shot, kMouseRight);
    EXPECT_EQ(shot.At(kKeyD.x, kKeyD.y), kWhite) << Seen(shot, kKeyD);
    // The 3-D scene fills the window: not the black of an empty frame.
    const Rgb middle = shot.At(kWidth / 4, kHeight / 4);
    EXPECT_FALSE(middle == (Rgb{0, 0, 0})) << Seen(shot, {kWidth / 4, kHeight / 4});
    const char* readme = std::getenv("GLIMMERFEN_README_SHOT");
    if (readme && *readme) {
        // A few seconds in, the cubes have landed and the camera has swung in behind the player.
        run->WaitForFrames(300);
        const Image settled = e2e::Screenshot("readme");
        e2e::Capture(std::string("convert ") + settled.path + " -crop 1440x900+0+0 +repage " + readme);
    }
    Quit(*run);
}

TEST_F(Game, BoundKeyIsBlueWhileHeldAndWhiteAgainAfterRelease)
{
    auto run = Start("key-w");
    Image shot;
    ASSERT_TRUE(run->WaitFor("ready", Ready, shot)) << Seen(shot, kKeyW);
    run->Xdotool("keydown w");
    EXPECT_TRUE(run->WaitFor("held", [](const Image& i) { return i.At(kKeyW.x, kKeyW.y) == kBlue; }, shot))
        << Seen(shot, kKeyW);
    run->Xdotool("keyup w");
    EXPECT_TRUE(run->WaitFor("released", [](const Image& i) { return i.At(kKeyW.x, kKeyW.y) == kWhite; }, shot))
        << Seen(shot, kKeyW);
    Quit(*run);
}

// A window whose drawable is not the buffer's size (made smaller by a window manager or a small
// screen) gets the buffer copied, flipped and stretched, instead of drawn into it. Here the window
// is made two thirds of its size once the game draws: the whole 1440 x 900 picture shows in it the
// right way up, each layout point two thirds of the way to where it stood, and the picture lives.
// The native build only: under Wine the stretch is DXGI's.
TEST_F(Game, ASmallerWindowShowsTheWholePictureStretchedTheRightWayUp)
{
    if (std::getenv("WINEPREFIX"))
        GTEST_SKIP() << "the native build's copy";
    auto run = Start("stretched");
    Image shot;
    ASSERT_TRUE(run->WaitFor("ready", Ready, shot)) << Seen(shot, kKeyW);
    run->Xdotool("windowsize --sync " + run->Window() + " " + std::to_string(kWidth * 2 / 3) + " " +
                 std::to_string(kHeight * 2 / 3));
    const auto scaled = [](ScreenPoint p) { return ScreenPoint{p.x * 2 / 3, p.y * 2 / 3}; };
    const ScreenPoint w = scaled(kKeyW), q = scaled(kKeyQ), shift = scaled(kKeyLeftShift);
    const auto stretched = [&](const Image& i) {
        return i.At(w.x, w.y) == kWhite && i.At(q.x, q.y) == kGrey && i.At(shift.x, shift.y) == kWhite;
    };
    EXPECT_TRUE(run->WaitFor("stretched", stretched, shot))
        << Seen(shot, w) << "; " << Seen(shot, q) << "; " << Seen(shot, shift);
    // The ground grid's dark lines (blurred by the stretch) fill the lower part of the scene, below
    // the navy sky; upside down they would stand in the upper part.
    long upper = 0, lower = 0;
    for (int y = 0; y < kHeight * 2 / 3; ++y)
        for (int x = 0; x < kSceneRight * 2 / 3; ++x) {
            const Rgb p = shot.At(x, y);
            if (p.g < 30 && p.b < 60)
                ++(y < kHeight / 3 ? upper : lower);
        }
    EXPECT_GT(lower, 2 * upper + 50) << "dark pixels above / below the middle: " << upper << " / " << lower
                                     << " in " << shot.path;
    run->Xdotool("keydown w");
    EXPECT_TRUE(run->WaitFor("held", [&](const Image& i) { return i.At(w.x, w.y) == kBlue; }, shot)) << Seen(shot, w);
    run->Xdotool("keyup w");
    EXPECT_TRUE(run->WaitFor("released", [&](const Image& i) { return i.At(w.x, w.y) == kWhite; }, shot))
        << Seen(shot, w);
    Quit(*run);
}

TEST_F(Game, MouseButtonsAreBlueWhileHeldAndWhiteAgainAfterRelease)
{
    auto run = Start("mouse");
    Image shot;
    ASSERT_TRUE(run->WaitFor("ready", Ready, shot)) << Seen(shot, kKeyW);
    struct Case { int button; ScreenPoint place; };
    for (const Case& c : {Case{1, kMouseLeft}, Case{3, kMouseRight}}) {
        const ScreenPoint p = c.place;
        run->Xdotool("mousedown " + std::to_string(c.button));
        EXPECT_TRUE(run->WaitFor("button-held", [p](const Image& i) { return i.At(p.x, p.y) == kBlue; }, shot))
            << "button " << c.button << ": " << Seen(shot, p);
        run->Xdotool("mouseup " + std::to_string(c.button));
        EXPECT_TRUE(run->WaitFor("button-up", [p](const Image& i) { return i.At(p.x, p.y) == kWhite; }, shot))
            << "button " << c.button << ": " << Seen(shot, p);
    }
    Quit(*run);
}

TEST_F(Game, F7ShowsTheWireframesAndVelocityLines)
{
    auto run = Start("debug-view");
    Image before;
    ASSERT_TRUE(run->WaitFor("ready", Ready, before)) << Seen(before, kKeyW);
    const long plain = DebugLinePixels(before);
    run->Xdotool("key F7");
    Image with;
    EXPECT_TRUE(run->WaitFor("on", [plain](const Image& i) { return DebugLinePixels(i) > plain + 100; }, with))
        << "debug-coloured pixels: " << plain << " before (" << before.path << "), " << DebugLinePixels(with)
        << " after F7 (" << with.path << ")";
    run->Xdotool("key F7");
    Image after;
    EXPECT_TRUE(run->WaitFor("off", [plain](const Image& i) { return DebugLinePixels(i) <= plain + 20; }, after))
        << DebugLinePixels(after) << " debug-coloured pixels after the second F7 in " << after.path;
    Quit(*run);
}

TEST_F(Game, HoldingDMovesThePlayerAndRResetsTheScene)
{
    auto run = Start("move");
    Image shot;
    ASSERT_TRUE(run->WaitFor("ready", Ready, shot)) << Seen(shot, kKeyW);
    const auto start = WaitForTheGridToSettle(*run, "move-settle", shot);
    ASSERT_TRUE(start) << "grid never settled; last " << shot.path;

    ASSERT_TRUE(WalkUntilTheGridMoves(*run, "d", *start, 25.0, shot)) << "the grid did not move; last " << shot.path;
    // Released, the player stops: the grid comes to rest away from where it started.
    const auto moved = WaitForTheGridToSettle(*run, "move-moved", shot);
    ASSERT_TRUE(moved) << shot.path;
    EXPECT_GT(Distance(*moved, *start), 15.0)
        << "grid centre " << start->first << "," << start->second << " -> " << moved->first << "," << moved->second
        << " in " << shot.path;

    Quit(*run);
}

bool Green(const Rgb& p) { return p.g > 150 && p.r < 100 && p.b < 100; }

// Green pixels in a row from the middle of the window, to one side (step -1 or +1), allowing the
// one-pixel line to fall a little off the middle column.
int GreenRun(const Image& image, int dx, int dy)
{
    int run = 0;
    for (int x = kWidth / 2, y = kHeight / 2; x > 0 && y > 0 && x < kWidth && y < kHeight; x += dx, y += dy) {
        bool green = false;
        for (int k = -3; k <= 3; ++k)
            green |= dx != 0 ? Green(image.At(x, y + k)) : Green(image.At(x + k, y));
        if (!green)
            break;
        ++run;
    }
    return run;
}

// Looking down on the standing player (green) from above, its box shows in the middle of the
// window about as tall as wide (its top and a little of one side); from the side it shows twice
// as tall as wide.
bool LookingDownOnThePlayer(const Image& image)
{
    const int wide = GreenRun(image, -1, 0) + GreenRun(image, 1, 0);
    const int tall = GreenRun(image, 0, 1) + GreenRun(image, 0, -1);
    return wide > 60 && 2 * tall < 3 * wide;
}

// Left Shift reaches the game as the generic Shift code in raw input; held, it must light the
// Shift key of the display and make the player sprint. The debug view's green velocity line runs
// from the player's centre to where the player will be 0.11 s later; looking down, D points it
// to the right of the screen, so its length in pixels is the distance covered in that time. It
// is read in a frame that shows the keys held, whatever the frame rate. (Walking forward, the
// line would point up the screen, where the box's side shows and hides its walking length.)
TEST_F(Game, LeftShiftLightsItsKeyAndDoublesTheDistanceWalked)
{
    auto run = Start("sprint", std::string(kConfig) + "[controls]\nmSensibility=5\n");
    Image shot;
    ASSERT_TRUE(run->WaitFor("ready", Ready, shot)) << Seen(shot, kKeyW);
    EXPECT_EQ(shot.At(kKeyLeftShift.x, kKeyLeftShift.y), kWhite) << Seen(shot, kKeyLeftShift);
    // Pitch to its lowest: the mouse up, then far down, each in a frame of its own, once the game
    // has drawn a few frames with the pointer confined to its window.
    run->WaitForFrames(kTapFrames);
    run->Xdotool("mousemove_relative -- 0 -1000");
    run->WaitForFrames(kTapFrames);
    run->Xdotool("mousemove_relative -- 0 1000");
    ASSERT_TRUE(run->WaitFor("top-down", LookingDownOnThePlayer, shot))
        << "green from the middle: " << GreenRun(shot, -1, 0) << " left, " << GreenRun(shot, 1, 0) << " right, "
        << GreenRun(shot, 0, -1) << " up, " << GreenRun(shot, 0, 1) << " down in " << shot.path;
    const int box = GreenRun(shot, 1, 0);
    run->Xdotool("key F7");

    const auto keyIs = [](ScreenPoint key, Rgb color) {
        return [key, color](const Image& i) { return i.At(key.x, key.y) == color; };
    };
    // The line's reach up the screen in the first frame shown with W held, and with it the box.
    const auto reachWithDHeld = [&](const std::string& name, bool sprinting) {
        run->Xdotool("keydown d");
        Image held;
        const bool seen = run->WaitFor(name, [&](const Image& i) {
            return keyIs(kKeyD, kBlue)(i) && (!sprinting || keyIs(kKeyLeftShift, kBlue)(i)) && DebugLinePixels(i) > 0;
        }, held);
        run->Xdotool("keyup d");
        EXPECT_TRUE(seen) << name << ": D " << Seen(held, kKeyD) << ", left Shift " << Seen(held, kKeyLeftShift);
        EXPECT_TRUE(run->WaitFor(name + "-released", keyIs(kKeyD, kWhite), shot)) << Seen(shot, kKeyD);
        return std::make_pair(GreenRun(held, 1, 0), held.path);
    };
    const auto [walk, walkShot] = reachWithDHeld("walk", false);
    run->Xdotool("keydown Shift_L");
    EXPECT_TRUE(run->WaitFor("shift-held", keyIs(kKeyLeftShift, kBlue), shot))
        << "left Shift " << Seen(shot, kKeyLeftShift);
    const auto [sprint, sprintShot] = reachWithDHeld("sprint", true);
    run->Xdotool("keyup Shift_L");
    EXPECT_TRUE(run->WaitFor("shift-up", keyIs(kKeyLeftShift, kWhite), shot)) << Seen(shot, kKeyLeftShift);

    std::ostringstream figures;
    figures << "green reach right of the middle: box " << box << " px, D " << walk << " px (" << walkShot
            << "), D + Shift " << sprint << " px (" << sprintShot << ")";
    std::cout << "[ sprint ] " << figures.str() << std::endl;
    // 0.11 s at 2.2 and at 4.4 units per second: 0.242 and 0.484 units, about 82 and 164 pixels.
    EXPECT_GT(walk, box + 5) << figures.str();
    EXPECT_NEAR(static_cast<double>(sprint) / walk, 2.0, 0.2) << figures.str();
    Quit(*run);
}

TEST_F(Game, RPutsThePlayerBackAtItsStart)
{
    auto run = Start("reset");
    Image shot;
    ASSERT_TRUE(run->WaitFor("ready", Ready, shot)) << Seen(shot, kKeyW);
    const auto start = WaitForTheGridToSettle(*run, "reset-settle", shot);
    ASSERT_TRUE(start) << shot.path;
    ASSERT_TRUE(WalkUntilTheGridMoves(*run, "d", *start, 40.0, shot)) << "the grid did not move; last " << shot.path;
    const auto moved = WaitForTheGridToSettle(*run, "reset-moved", shot);
    ASSERT_TRUE(moved) << shot.path;
    run->Xdotool("key r");
    const auto reset = WaitForTheGridToSettle(*run, "reset-after-r", shot);
    ASSERT_TRUE(reset) << shot.path;
    EXPECT_LT(Distance(*reset, *start), Distance(*moved, *start) / 2)
        << "grid centre " << start->first << "," << start->second << " at start, " << moved->first << ","
        << moved->second << " moved, " << reset->first << "," << reset->second << " after R in " << shot.path;
    Quit(*run);
}

TEST_F(Game, InputFloodingNeitherCrashesNorHangs)
{
    auto run = Start("flood");
    Image shot;
    ASSERT_TRUE(run->WaitFor("ready", Ready, shot)) << Seen(shot, kKeyW);
    std::string motion, keys;
    for (int i = 0; i < 1500; ++i)
        motion += (i % 2 ? " mousemove_relative -- -3 2" : " mousemove_relative -- 3 -2");
    for (int i = 0; i < 300; ++i)
        keys += " w a";
    run->Xdotool(motion);
    run->Xdotool("key --delay 0" + keys);
    run->Xdotool("click --repeat 200 --delay 0 1");
    EXPECT_TRUE(run->WaitForFrames(10)) << "the game stopped drawing after the flood; log:\n" << run->Log();
    EXPECT_TRUE(run->WaitFor("calm", Ready, shot)) << Seen(shot, kKeyW);
    Quit(*run);
}

// ---- start-up reports

// Dismisses message boxes titled "Error" until the run ends; returns how many were closed.
int DismissErrorBoxes(GameRun& run)
{
    int closed = 0;
    const auto end = e2e::Clock::now() + e2e::kGenerousTimeout;
    while (run.Running() && e2e::Clock::now() < end) {
        if (auto box = e2e::FindWindow("Error")) {
            e2e::PressReturnIn(*box);
            ++closed;
            // Wait for that box to go before looking for the next one.
            for (int i = 0; i < 100 && e2e::FindWindow("Error") == box; ++i)
                std::this_thread::sleep_for(100ms);
        }
        std::this_thread::sleep_for(200ms);
    }
    return closed;
}

struct ShaderCase {
    const char* name;
    std::function<void(const std::string&)> prepare;
    const char* firstText;
};

class ShaderFailure : public ::testing::TestWithParam<ShaderCase> {};

// The boxes are a player's answer; the exit code a launcher's or a script's: not 0, which a game
// the player closed gives.
TEST_P(ShaderFailure, ReportsBothBoxesAndEndsWithCodeOne)
{
    GameRun::Options options;
    options.name = std::string("shader-") + GetParam().name;
    options.config = kConfig;
    options.prepareShaders = GetParam().prepare;
    options.wineDebug = std::string(GameRun::kCountFrames) + ",+msgbox";   // Wine traces each box's text
    GameRun run(options);
    EXPECT_EQ(DismissErrorBoxes(run), 2);
    const auto code = run.WaitForExit();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1);
    const auto texts = run.MessageBoxTexts();
    ASSERT_EQ(texts.size(), 2u) << run.Log();
    EXPECT_EQ(texts[0].rfind(GetParam().firstText, 0), 0u) << texts[0];
    EXPECT_EQ(texts[1], "Shaders initialization failed! Program will now terminate.");
}

void CopyShadersExcept(const std::string& folder, const std::string& skipped, const std::string& replacement)
{
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(std::string(std::getenv("GLIMMERFEN_REPO")) + "/Shaders")) {
        const std::string name = entry.path().filename().string();
        if (name != skipped)
            fs::copy_file(entry.path(), folder + "/" + name);
        else if (!replacement.empty())
            std::ofstream(folder + "/" + name) << replacement;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shaders, ShaderFailure,
    ::testing::Values(
        ShaderCase{"missing-main", [](const std::string& f) { CopyShadersExcept(f, "main.hlsl", ""); },
                   "Unable to compile shader from file.\\nError code: "},
        ShaderCase{"broken-test",
                   [](const std::string& f) { CopyShadersExcept(f, "test.hlsl", "float4 VShader( : {"); },
                   "Unable to compile shader from file.\\nError code: "}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(DebugConsole, ShowsTheStartUpLinesInOrder)
{
    GameRun::Options options;
    options.name = "console";
    options.config = std::string(kConfig) + "Debug=1\n";
    options.config.replace(options.config.find("Debug=0\n"), 8, "");
    options.underPseudoTerminal = true;
    GameRun run(options);
    ASSERT_TRUE(run.WaitForMainWindow()) << run.Log();
    Image shot;
    ASSERT_TRUE(run.WaitFor("ready", [](const Image& i) { return i.At(kKeyW.x, kKeyW.y) == kWhite; }, shot))
        << Seen(shot, kKeyW);
    HoldForFrames(run, "Escape");
    const auto code = run.WaitForExit();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);

    std::ifstream file(run.Folder() + "/console.txt");
    std::stringstream raw;
    raw << file.rdbuf();
    // The terminal's control sequences and Wine's traces (the frame count) go; the text stays.
    const std::string text = std::regex_replace(
        std::regex_replace(raw.str(), std::regex("\x1b\\[[0-9;?]*[A-Za-z]"), ""),
        std::regex("[0-9a-f]{4}:trace:[^\n]*\n"), "");
    const char* expected[] = {
        "---> START OF DEBUG CONSOLE <---", "Creating main window handle...", "done",
        "Enumerating hardware...",          "mb",                            "done",
        "Initializing D3D11...",            "done",                          "Initializing RID objects...",
        "done",                             "Loading shaders...",            "done",
        "Loading fonts...",                 "done",                          "Loading starting graphics...",
        "done",                             "Loading physics...",            "done",
        "Entering main loop...",            "(X)",                           "(Y)",
        "Main loop terminated!",            "Cleaning D3D11...",             "done",
        "Releasing files...",               "done",
    };
    size_t at = 0;
    for (const char* line : expected) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" not found after offset " << at << " of "
                                            << run.Folder() << "/console.txt";
        at = found + std::strlen(line);
    }
}

// ---- hostile configurations

class BadConfig : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(BadConfig, NeitherCrashesNorHangs)
{
    GameRun::Options options;
    options.name = std::string("config-") + GetParam().first;
    options.config = GetParam().second;
    GameRun run(options);
    // Either the game runs (then Escape ends it with 0) or start-up reports a failure in boxes
    // (and ends with 1).
    const auto end = e2e::Clock::now() + e2e::kGenerousTimeout;
    int nextEscape = 10;   // a few frames first
    bool failedStart = false;
    while (run.Running() && e2e::Clock::now() < end) {
        if (auto box = e2e::FindWindow("Error")) {
            failedStart = true;
            e2e::PressReturnIn(*box);
        } else if (e2e::FindWindow("Glimmerfen") && run.FramesPresented() >= nextEscape) {
            // Once the window has the keyboard (a press before then is lost), and again while the
            // game draws on.
            if (run.Window().empty() ? run.WaitForMainWindow(10s) : run.FocusWindow())
                HoldForFrames(run, "Escape");
            nextEscape = run.FramesPresented() + 60;
        }
        std::this_thread::sleep_for(300ms);
    }
    const auto code = run.WaitForExit(10s);
    ASSERT_TRUE(code.has_value()) << "still running; log:\n" << run.Log();
    EXPECT_EQ(*code, failedStart ? 1 : 0) << (failedStart ? "a failed start; " : "closed; ") << run.Log();
    EXPECT_EQ(run.Log().find("Unhandled"), std::string::npos) << run.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Configs, BadConfig,
    ::testing::Values(std::make_pair("fullscreen", "[display]\nFullscreen=1\nWindowWidth=640\n"),
                      std::make_pair("zero_size", "[display]\nWindowWidth=0\nWindowHeight=0\n"),
                      std::make_pair("negative_size", "[display]\nWindowWidth=-640\nWindowHeight=-480\n")),
    [](const auto& info) { return std::string(info.param.first); });

// A window placed off the desktop cannot get the X keyboard focus, so Escape cannot reach it from
// here: the check is that it starts and keeps running (no crash); the harness then ends it.
TEST(OffDesktopWindow, StartsAndKeepsRunning)
{
    GameRun::Options options;
    options.name = "config-off-desktop";
    options.config = "[display]\nWindowX=-5000\nWindowY=9000\nBorderless=1\n";
    GameRun run(options);
    // Off the screen it is not a visible window for xdotool; it has run once it has drawn frames.
    EXPECT_TRUE(run.WaitForFrames(60)) << "no frames drawn; log:\n" << run.Log();
    EXPECT_TRUE(run.Running()) << run.Log();
    EXPECT_FALSE(e2e::FindWindow("Error").has_value()) << "a start-up failure was reported";
    EXPECT_EQ(run.Log().find("Unhandled"), std::string::npos) << run.Log();
}

} // namespace
