// The game on a desktop: a window manager (openbox, started by the scripts' desktop pass) gives
// its window a title bar, moves the focus on Alt+Tab, minimises and restores it, and closes it
// from the title bar; a second program (xmessage) is the window the player switches to. Every
// check waits on frames the game has drawn; only the window manager's own steps (the focus
// moving) are waited for by the clock.
#include "Desktop.h"
#include "Scene.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

using namespace e2e;
using namespace std::chrono_literals;

// The shipped config.ini's kind of window: a title bar and frame from the window manager.
const std::string kFramedConfig = [] {
    std::string config = kConfig;
    config.replace(config.find("Borderless=1"), 12, "Borderless=0");
    return config;
}();

// A game that has stopped drawing is told from a slow one by this long a pause in its frames.
constexpr auto kFrozen = 30s;

// For a failure's message: every window titled Glimmerfen, hidden ones too, with its process.
std::string TitledWindowsAndOwners()
{
    std::string lines;
    for (const std::string& window : WindowsTitled("Glimmerfen", false))
        lines += window + " " + OwnerOf(window) + "\n";
    return lines;
}

// Alt+Tab to `target`, as a player switches. openbox's window cycling takes the keyboard and the
// pointer for itself and gives up when it cannot have them at that moment (a button held on the
// game, a slow machine), and a player would press Alt+Tab again: so do we, twice. Should it still
// not switch, the window is activated through the window manager, which is the same focus change
// to the game, and the run says so.
bool AltTabTo(GameRun& run, const std::string& target)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        run.Xdotool("key alt+Tab");
        if (WaitUntilActive(target, 20s))
            return true;
        std::cout << "[ alt+tab ] no switch to " << target << " (active: " << ActiveWindow() << ")" << std::endl;
    }
    run.Xdotool("windowactivate " + target);
    std::cout << "[ alt+tab ] activated " << target << " through the window manager instead" << std::endl;
    return WaitUntilActive(target);
}

// A point of the 1440 x 900 picture where it shows in a client area of another size: Wine
// stretches the picture into a framed window's smaller client area.
ScreenPoint InArea(const Area& area, ScreenPoint p)
{
    return {area.x + p.x * area.width / kWidth, area.y + p.y * area.height / kHeight};
}

bool Is(const Image& image, ScreenPoint p, const Rgb& color) { return image.At(p.x, p.y) == color; }

class Desktop : public ::testing::Test {
protected:
    std::unique_ptr<GameRun> Start(const std::string& name, const std::string& config = kConfig)
    {
        GameRun::Options options;
        options.name = "desktop-" + name;
        options.config = config;
        auto run = std::make_unique<GameRun>(options);
        EXPECT_TRUE(run->WaitForMainWindow()) << "no window titled Glimmerfen; log:\n" << run->Log();
        // With a window manager the focus is asked of it, as a click on the window would.
        if (!run->Window().empty()) {
            run->Xdotool("windowactivate --sync " + run->Window());
            EXPECT_TRUE(WaitUntilActive(run->Window()))
                << "window " << run->Window() << " of the run's process " << run->Pid() << ", active: "
                << ActiveWindow() << "; windows named Glimmerfen and their processes:\n" << TitledWindowsAndOwners();
        }
        return run;
    }
};

// Held across a switch to another program and let go there, a key and a mouse button are up when
// the player comes back, and the player stands still.
TEST_F(Desktop, KeyAndButtonLetGoInAnotherWindowAreUpOnReturn)
{
    OtherWindow other;
    ASSERT_FALSE(other.Window().empty()) << "no xmessage window";
    auto run = Start("alt-tab");
    Image shot;
    ASSERT_TRUE(run->WaitFor("ready", Ready, shot)) << Seen(shot, kKeyW);

    run->Xdotool("keydown w mousedown 3");
    ASSERT_TRUE(run->WaitFor("held", [](const Image& i) { return Is(i, kKeyW, kBlue) && Is(i, kMouseRight, kBlue); },
                             shot))
        << "W " << Seen(shot, kKeyW) << ", right button " << Seen(shot, kMouseRight);

    ASSERT_TRUE(AltTabTo(*run, other.Window())) << "the other window never got the focus; active: " << ActiveWindow();
    run->Xdotool("keyup w mouseup 3");
    // The game draws on in the background while the keys are up elsewhere.
    ASSERT_TRUE(run->WaitForFrames(30, kFrozen)) << "no frames in the background; log:\n" << run->Log();
    ASSERT_TRUE(AltTabTo(*run, run->Window())) << "the game never got the focus back; active: " << ActiveWindow();

    EXPECT_TRUE(run->WaitFor("back", [](const Image& i) { return Is(i, kKeyW, kWhite) && Is(i, kMouseRight, kWhite); },
                             shot, 300))
        << "300 frames after coming back: W " << Seen(shot, kKeyW) << ", right button " << Seen(shot, kMouseRight);

    // Still: once the ground's grid has come to rest (the player slowing down), it stays there for
    // a while of frames drawn. A player walking on moves the grid between the looks.
    const auto rest = WaitForTheGridToSettle(*run, "desktop-alt-tab-settle", shot, kGroundTop);
    ASSERT_TRUE(rest) << "the grid never came to rest; last " << shot.path;
    // The sliding platform passes between the camera and the player now and then and hides the
    // ground for a while: each look is taken again, 10 frames later, until the grid shows at its
    // place of rest, or at one place in two looks in a row (a cube that has come to rest in front
    // of the ground hides some of its lines for good, and moves their centre). A player walking
    // on moves the grid between any two looks, however long they go on; the platform has passed
    // by then even at the few frames a second of a loaded machine (it once still hid half the
    // ground after 12 looks).
    constexpr int kLooks = 40;
    for (const int frames : {30, 90}) {
        ASSERT_TRUE(run->WaitForFrames(frames, kFrozen));
        std::optional<Centre> centre, before;
        bool still = false;
        for (int look = 0; look < kLooks && !still; ++look) {
            shot = Screenshot("desktop-alt-tab-still-" + std::to_string(frames) + "-" + std::to_string(look % 2));
            before = centre;
            centre = GridCentre(shot, kGroundTop);
            still = centre && (Distance(*centre, *rest) < 1.0 || (before && Distance(*centre, *before) < 1.0));
            if (!still) {
                ASSERT_TRUE(run->WaitForFrames(10, kFrozen));
            }
        }
        ASSERT_TRUE(centre) << "no grid in " << shot.path;
        EXPECT_TRUE(still) << "grid centre " << rest->first << "," << rest->second << " -> " << centre->first << ","
                           << centre->second << " " << frames << " frames on, moving in " << kLooks
                           << " looks 10 frames apart; last " << shot.path;
    }
    Quit(*run);
}

// W held, Alt+Tab: the window manager's switcher takes the keyboard. W let go while it is up, the
// cycle brought back to the game, Alt let go: the game has the focus all along as far as it can
// tell, and W is up.
TEST_F(Desktop, KeyLetGoWhileTheSwitcherIsUpIsUpWhenTheCycleEndsOnTheGame)
{
    OtherWindow other;
    ASSERT_FALSE(other.Window().empty()) << "no xmessage window";
    auto run = Start("switcher");
    Image shot;
    ASSERT_TRUE(run->WaitFor("ready", Ready, shot)) << Seen(shot, kKeyW);
    run->Xdotool("keydown w");
    ASSERT_TRUE(run->WaitFor("w-held", [](const Image& i) { return Is(i, kKeyW, kBlue); }, shot)) << Seen(shot, kKeyW);
    run->Xdotool("keydown Alt_L key Tab");   // the switcher, on the other window
    ASSERT_TRUE(run->WaitForFrames(kTapFrames, kFrozen));
    run->Xdotool("keyup w");
    ASSERT_TRUE(run->WaitForFrames(kTapFrames, kFrozen));
    run->Xdotool("key Tab");                 // back on the game
    ASSERT_TRUE(run->WaitForFrames(kTapFrames, kFrozen));
    run->Xdotool("keyup Alt_L");
    EXPECT_TRUE(WaitUntilActive(run->Window())) << "active: " << ActiveWindow();
    EXPECT_TRUE(run->WaitFor("w-up", [](const Image& i) { return Is(i, kKeyW, kWhite); }, shot, 300))
        << "300 frames after Alt went up: W " << Seen(shot, kKeyW);
    Quit(*run);
}

// W let go while Alt is down, then Alt let go: W is up.
TEST_F(Desktop, KeyLetGoWhileAltIsDownIsUp)
{
    auto run = Start("alt-release");
    Image shot;
    ASSERT_TRUE(run->WaitFor("ready", Ready, shot)) << Seen(shot, kKeyW);
    run->Xdotool("keydown w");
    ASSERT_TRUE(run->WaitFor("w-held", [](const Image& i) { return Is(i, kKeyW, kBlue); }, shot)) << Seen(shot, kKeyW);
    run->Xdotool("keydown Alt_L");
    ASSERT_TRUE(run->WaitForFrames(kTapFrames, kFrozen));
    run->Xdotool("keyup w");
    ASSERT_TRUE(run->WaitForFrames(kTapFrames, kFrozen));
    run->Xdotool("keyup Alt_L");
    EXPECT_TRUE(run->WaitFor("w-up", [](const Image& i) { return Is(i, kKeyW, kWhite); }, shot, 300))
        << "300 frames after Alt went up: W " << Seen(shot, kKeyW);
    Quit(*run);
}

// A key tapped alone in a framed window (Alt and F10 open a window's system menu on Windows): the
// game draws on and still takes the keyboard.
class DesktopTap : public Desktop, public ::testing::WithParamInterface<const char*> {};

TEST_P(DesktopTap, LeavesTheGameDrawingAndTakingKeys)
{
    const std::string key = GetParam();
    auto run = Start("tap-" + key, kFramedConfig);
    ASSERT_TRUE(run->WaitForFrames(30, kFrozen)) << run->Log();
    const Area area = WindowArea(run->Window());
    const ScreenPoint w = InArea(area, kKeyW);
    Image shot;
    ASSERT_TRUE(run->WaitFor("ready", [w](const Image& i) { return Is(i, w, kWhite); }, shot)) << Seen(shot, w);

    HoldForFrames(*run, key);
    const int before = run->FramesPresented();
    EXPECT_TRUE(run->WaitForFrames(60, kFrozen))
        << "after a tap of " << key << " the frames stopped at " << run->FramesPresented() << " (" << before
        << " when the key went up)";
    run->Xdotool("keydown w");
    EXPECT_TRUE(run->WaitFor("w-held", [w](const Image& i) { return Is(i, w, kBlue); }, shot, 300))
        << "W after the tap of " << key << ": " << Seen(shot, w);
    run->Xdotool("keyup w");
    Quit(*run);
}

INSTANTIATE_TEST_SUITE_P(Keys, DesktopTap, ::testing::Values("Alt_L", "F10"),
                         [](const auto& info) { return std::string(info.param); });

// The same taps where nothing stands between the key and the default window procedure. Wine hands
// its windows to the window manager, and then its X11 driver itself drops the system-menu request
// of a lone Alt or F10 (SC_KEYMENU); Windows does not, and neither does Wine for a window it does
// not hand over (its per-program setting Managed=N): there DefWindowProc enters the system
// menu's modal loop and the game's loop stops until another key. So this is the Windows case.
TEST_P(DesktopTap, InAWindowWineDoesNotManageLeavesTheGameDrawing)
{
    if (std::getenv("GLIMMERFEN_LAUNCH") && std::string(std::getenv("GLIMMERFEN_LAUNCH")) == "native")
        GTEST_SKIP() << "a setting of Wine's";
    const std::string exeName = "glimmerfen-unmanaged.exe";
    int status = -1;
    const std::string reg = Capture("wine reg add 'HKCU\\Software\\Wine\\AppDefaults\\" + exeName +
                                    "\\X11 Driver' /v Managed /t REG_SZ /d N /f 2>&1", &status);
    ASSERT_EQ(status, 0) << reg;
    const std::string key = GetParam();
    GameRun::Options options;
    options.name = "desktop-unmanaged-tap-" + key;
    options.config = kFramedConfig;
    options.exeName = exeName;
    GameRun run(options);
    // Not managed, the window has no name for xdotool; Wine gives it the keyboard itself.
    ASSERT_TRUE(run.WaitForFrames(60, kFrozen)) << run.Log();
    HoldForFrames(run, key);
    const int before = run.FramesPresented();
    EXPECT_TRUE(run.WaitForFrames(60, kFrozen))
        << "after a tap of " << key << " the frames stopped at " << run.FramesPresented() << " (" << before
        << " when the key went up)";
    Quit(run);
}

// Minimised, the game goes on; restored, its picture is whole again.
TEST_F(Desktop, MinimisedGoesOnAndRestoredShowsItsPicture)
{
    auto run = Start("minimise");
    Image shot;
    ASSERT_TRUE(run->WaitFor("ready", Ready, shot)) << Seen(shot, kKeyW);
    run->Xdotool("windowminimize --sync " + run->Window());
    const int atMinimise = run->FramesPresented();
    EXPECT_TRUE(run->WaitForFrames(60, kFrozen)) << "minimised at frame " << atMinimise << ", now "
                                                << run->FramesPresented() << "; running: " << run->Running();
    ASSERT_TRUE(run->Running()) << run->Log();
    run->Xdotool("windowactivate --sync " + run->Window());
    ASSERT_TRUE(WaitUntilActive(run->Window())) << "active: " << ActiveWindow();
    EXPECT_TRUE(run->WaitFor("restored", [](const Image& i) {
        return Ready(i) && Is(i, kMouseLeft, kWhite) && Is(i, kMouseRight, kWhite) && Is(i, kKeyD, kWhite) &&
               GridCentre(i).has_value();
    }, shot, 300)) << "W " << Seen(shot, kKeyW) << ", Q " << Seen(shot, kKeyQ) << ", D " << Seen(shot, kKeyD);
    // Keys work again after the restore, once the window has the keyboard.
    ASSERT_TRUE(run->FocusWindow());
    run->Xdotool("keydown d");
    EXPECT_TRUE(run->WaitFor("d-held", [](const Image& i) { return Is(i, kKeyD, kBlue); }, shot, 300))
        << Seen(shot, kKeyD);
    run->Xdotool("keyup d");
    Quit(*run);
}

// The close button of the window manager's title bar over a window: openbox draws each title bar
// button as a small square window of the frame, the close button rightmost of them.
std::optional<ScreenPoint> CloseButton(const std::string& window)
{
    const std::regex parentLine(R"(Parent window id: (0x[0-9a-f]+))"), rootLine(R"(Root window id: (0x[0-9a-f]+))");
    std::string frame = window;
    for (int depth = 0; depth < 10; ++depth) {
        const std::string info = Capture("xwininfo -children -id " + frame + " 2>/dev/null");
        std::smatch parent, root;
        if (!std::regex_search(info, parent, parentLine) || !std::regex_search(info, root, rootLine))
            return std::nullopt;
        if (parent[1] == root[1])
            break;
        frame = parent[1];
    }
    const Area client = WindowArea(window);
    // "0x20027c (has no name): ()  12x12+1418+3  +1421+6": size, place in its parent, place on the screen.
    const std::regex child(R"(0x[0-9a-f]+ .*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)");
    std::optional<ScreenPoint> best;
    std::istringstream tree(Capture("xwininfo -tree -id " + frame + " 2>/dev/null"));
    for (std::string line; std::getline(tree, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, child))
            continue;
        const int width = std::stoi(m[1]), height = std::stoi(m[2]), x = std::stoi(m[3]), y = std::stoi(m[4]);
        const bool button = width == height && width >= 8 && width <= 30 && y + height <= client.y;
        if (button && (!best || x + width / 2 > best->x))
            best = ScreenPoint{x + width / 2, y + height / 2};
    }
    return best;
}

// The close button ends the game with exit code 0. While the game has the focus both builds keep
// the pointer inside the window (Wine's ClipCursor grabs it, SDL's relative mode confines it), so
// the player reaches the title bar from another window, as here.
TEST_F(Desktop, TitleBarCloseButtonEndsWithCodeZero)
{
    OtherWindow other;
    ASSERT_FALSE(other.Window().empty()) << "no xmessage window";
    auto run = Start("close", kFramedConfig);
    ASSERT_TRUE(run->WaitForFrames(30, kFrozen)) << run->Log();
    const auto close = CloseButton(run->Window());
    ASSERT_TRUE(close) << "no title bar buttons over window " << run->Window() << ":\n"
                       << Capture("xwininfo -root -tree 2>/dev/null");
    run->Xdotool("windowactivate --sync " + other.Window());
    ASSERT_TRUE(WaitUntilActive(other.Window())) << "active: " << ActiveWindow();
    // With two busy loops beside it a click was once lost on its way (the game drew 3,500 frames
    // after it): a game that draws on for 120 frames after a click did not get it, and is given
    // another. It ends on the first one it gets.
    constexpr int kClicks = 3;
    for (int click = 0; click < kClicks && run->Running(); ++click) {
        if (click > 0)
            std::cout << "[ close ] the game drew on after click " << click << ": clicked again" << std::endl;
        run->Xdotool("mousemove " + std::to_string(close->x) + " " + std::to_string(close->y) + " click 1");
        run->WaitForFrames(120);   // returns as soon as the game has ended
    }
    const auto code = run->WaitForExit();
    ASSERT_TRUE(code.has_value()) << "still running after " << kClicks << " clicks on the close button at " << close->x
                                  << "," << close->y << "; log:\n" << run->Log();
    EXPECT_EQ(*code, 0) << run->Log();
}

// Green pixels from a point to one side, the player's colour.
int GreenRun(const Image& image, int x, int y, int dx, int dy)
{
    int run = 0;
    for (; x > 0 && y > 0 && x < image.width && y < image.height; x += dx, y += dy) {
        const Rgb p = image.At(x, y);
        if (!(p.g > 150 && p.r < 100 && p.b < 100))
            break;
        ++run;
    }
    return run;
}

// The camera starts level, square behind the player: the player's box, twice as tall as wide,
// then shows as an upright 2:1 rectangle in the middle of the window, as far above the middle as
// below it (the eye at the height of the box's centre) and with straight sides. A camera turned
// up or down shows the box's top or bottom and uneven runs; turned sideways, two faces.
struct PlayerBox {
    int left, right, up, down, leftHigh, leftLow;
    std::string Describe() const
    {
        return "green from the middle: " + std::to_string(left) + " left, " + std::to_string(right) + " right, " +
               std::to_string(up) + " up, " + std::to_string(down) + " down; left side " + std::to_string(leftHigh) +
               " and " + std::to_string(leftLow) + " at a third of the height above and below";
    }
};
PlayerBox MeasurePlayer(const Image& image)
{
    const int x = image.width / 2, y = image.height / 2;
    PlayerBox box{GreenRun(image, x, y, -1, 0), GreenRun(image, x, y, 1, 0), GreenRun(image, x, y, 0, -1),
                  GreenRun(image, x, y, 0, 1), 0, 0};
    box.leftHigh = GreenRun(image, x, y - box.up * 2 / 3, -1, 0);
    box.leftLow = GreenRun(image, x, y + box.down * 2 / 3, -1, 0);
    return box;
}
bool Level(const PlayerBox& box)
{
    const int wide = box.left + box.right, tall = box.up + box.down;
    return wide > 20 && std::abs(box.up - box.down) <= 3 && std::abs(box.left - box.right) <= 3 &&
           std::abs(tall - 2 * wide) <= tall / 20 && std::abs(box.leftHigh - box.left) <= 2 &&
           std::abs(box.leftLow - box.left) <= 2;
}

// Full screen, started with the pointer far from the window's centre and never moved: the view is
// level. (Under Wine the first raw mouse report carries the pointer's position as its motion.)
// Under Wine the program starts as a player starts it, with no Wine server left from an earlier
// run: a server that is still there reports the pointer's move since that run instead, which the
// Windows backend does not recognise (a start within seconds of a previous one; see the notes).
TEST_F(Desktop, FullScreenStartsWithTheCameraLevel)
{
    if (std::getenv("WINEPREFIX"))
        Capture("timeout 60 wineserver -w");
    Capture("xdotool mousemove 1700 950");
    GameRun::Options options;
    options.name = "desktop-fullscreen";
    options.config = "[display]\nFullscreen=1\n[game]\nDebug=0\nCameraWobble=0\n";
    GameRun run(options);
    const auto end = Clock::now() + kGenerousTimeout;
    while (run.Running() && Clock::now() < end && !FindWindow("Glimmerfen"))
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(FindWindow("Glimmerfen")) << run.Log();
    // The reports that come with the window's appearance have reached the camera by now.
    ASSERT_TRUE(run.WaitForFrames(60, kFrozen)) << run.Log();
    Image shot;
    // The player is in the middle once the cubes falling at the start have left the view of it.
    const bool seen = run.WaitFor("player", [](const Image& i) { return MeasurePlayer(i).left > 0; }, shot);
    ASSERT_TRUE(seen) << "no green player in the middle of " << shot.path;
    const PlayerBox box = MeasurePlayer(shot);
    std::cout << "[ full screen ] " << shot.width << " x " << shot.height << ", " << box.Describe() << std::endl;
    EXPECT_TRUE(Level(box)) << box.Describe() << " in " << shot.path;
    const std::string window = FindWindow("Glimmerfen").value_or("");
    EXPECT_EQ(WindowArea(window).width, shot.width) << "the window does not fill the screen";
    // The pointer may move now: Escape goes to the window once it has the keyboard.
    ASSERT_TRUE(run.WaitForMainWindow()) << run.Log();
    Quit(run);
}

}   // namespace
