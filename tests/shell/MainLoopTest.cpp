/*
 * Runs the whole game through RunGame on the headless platform and checks what the main loop
 * leaves behind. Each test first scripts the config, the clock and the events by frame number,
 * then calls Run, then reads the App and what the platform recorded. The script must be complete
 * before Run and must contain a quit or a closed window, since that is what ends the loop. The
 * frame that receives it still runs to its end, so an end on frame n leaves the frame counter at n
 * + 1.
 */
#include "platform/headless/Headless.h"
#include "shell/App.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

class MainLoop : public ::testing::Test {
protected:
    // The headless state is shared by the whole process, so one test's script would otherwise
    // carry over into the next.
    void SetUp() override { headless::Reset(); }
    int Run(int showCommand = 5)
    {
        // The App is made here and kept after the loop ends. Hooks may refer to app before it
        // exists because they are first called inside RunGame.
        app = std::make_unique<App>();
        return RunGame(*app, showCommand);
    }
    std::unique_ptr<App> app;
};

size_t Find(const std::u16string& text, const std::u16string& part, size_t from = 0)
{
    return text.find(part, from);
}

TEST_F(MainLoop, StartUpTextsInOrderWithDebugOn)
{
    headless::SetConfigFile("[game]\nDebug=1\n");
    headless::At(2).Quit(0);
    EXPECT_EQ(Run(), 0);
    const std::u16string text = headless::ConsoleText();
    // Each search starts at the previous hit, so a text that comes too early counts as missing.
    size_t at = 0;
    for (const char16_t* part : {u"---> START OF DEBUG CONSOLE <---\n", u"Creating main window handle... done\n",
                                 u"Enumerating hardware... ", u"Initializing D3D11... ", u"Initializing RID objects... ",
                                 u"Loading shaders... ", u"Loading fonts... ", u"Loading starting graphics... ",
                                 u"Loading physics... ", u"Entering main loop...\n", u"Main loop terminated!\n",
                                 u"Cleaning D3D11... ", u"Releasing files... "}) {
        const size_t found = Find(text, part, at);
        ASSERT_NE(found, std::u16string::npos) << "missing or out of order: " << std::u16string(part).size();
        at = found;
    }
    EXPECT_EQ(text.find(u"Loading config files"), std::u16string::npos);   // written before Debug is known
    // The banner is 32 characters and a newline, so nothing may be written before it.
    EXPECT_EQ(text.substr(0, 33), u"---> START OF DEBUG CONSOLE <---\n");
    EXPECT_EQ(text.substr(text.size() - 5), u"done\n");
}

TEST_F(MainLoop, DebugOffWritesNothingAndOpensNoConsole)
{
    headless::At(3).Quit(0);
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(headless::ConsoleOpened());
    EXPECT_EQ(headless::ConsoleText(), u"");
    EXPECT_EQ(app->frameCounter, 4u);
}

TEST_F(MainLoop, WindowCursorAndModeAfterStartUp)
{
    headless::SetConfigFile("[display]\nWindowWidth=1024\nWindowHeight=700\nWindowX=30\nWindowY=40\nBorderless=1\n");
    headless::At(0).Quit(0);
    Run(3);
    const auto window = headless::CreatedWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(std::u16string(window->title), u"Glimmerfen");
    EXPECT_EQ(std::u16string(window->className), u"WindowClass");
    EXPECT_TRUE(window->popup);
    EXPECT_EQ(window->x, 30);
    EXPECT_EQ(window->y, 40);
    EXPECT_EQ(window->width, 1024);
    EXPECT_EQ(window->height, 700);
    EXPECT_EQ(headless::ShowCommand(), 3);
    EXPECT_EQ(headless::CursorHideCount(), 1);
    ASSERT_TRUE(headless::CursorClip());
    EXPECT_EQ(headless::CursorClip()->left, 30);
    EXPECT_EQ(headless::CursorClip()->top, 40);
    // Left plus width, 30 + 1024; the bottom is 40 + 700 = 740.
    EXPECT_EQ(headless::CursorClip()->right, 1054);
    EXPECT_EQ(headless::CursorClip()->bottom, 740);
    EXPECT_EQ(app->game.mode, kModePlaying);
}

TEST_F(MainLoop, QuitInTheMiddleOfAPump)
{
    headless::SetConfigFile("[game]\nDebug=1\n");
    headless::SetClock(60, 60);   // slow frames: the status line is rewritten every frame
    int lastPump = -1;
    int32_t followedAtStart = 0;
    headless::SetFrameHook([&](int frame) {
        lastPump = frame;
        if (frame == 0)
            followedAtStart = app->game.followedIndex;
    });
    // One period key before the quit and one after it: the index moves by 2 only if the pump goes
    // on past the quit message. F7, also after it, turns the debug view on.
    headless::At(2).WindowKeyDown(0xBE).Quit(7).WindowKeyDown(0xBE).WindowKeyDown(0x76);
    EXPECT_EQ(Run(), 7);                     // the quit message's exit code
    EXPECT_EQ(lastPump, 2);                  // no pump after the frame that drained the quit
    EXPECT_EQ(app->frameCounter, 3u);        // and that frame still ran to its end
    EXPECT_EQ(app->game.followedIndex, followedAtStart + 2);   // messages after the quit were handled
    EXPECT_TRUE(app->game.debugView);
    const std::u16string text = headless::ConsoleText();
    // The status line has no newline of its own, so the closing text follows directly on it.
    EXPECT_NE(text.find(u" (Y)Main loop terminated!\n"), std::u16string::npos);
}

TEST_F(MainLoop, WindowKeysActOnEveryKeyDown)
{
    headless::At(1).WindowKeyDown(0x76).WindowKeyDown(0x76);   // F7 twice in one frame
    headless::At(2).WindowKeyDown(0xBC).WindowKeyDown(0xBC);   // comma twice
    headless::At(3).OtherWindowMessage().WindowKeyDown(0x41);  // nothing to do
    headless::At(4).WindowKeyDown(0x76).Quit(0);
    int32_t followed[5] = {};
    bool view[5] = {};
    headless::SetFrameHook([&](int frame) {
        // The arrays hold frames 0 to 4. The F7 of frame 4 comes too late for view[4] and is
        // checked after the run.
        if (frame < 5) {
            followed[frame] = app->game.followedIndex;   // state left by the frames before
            view[frame] = app->game.debugView;
        }
    });
    Run();
    EXPECT_FALSE(view[2]);
    // Unsigned subtraction wraps, so the check also holds if two steps back from index 0 go below
    // zero.
    EXPECT_EQ(static_cast<uint32_t>(followed[3]), static_cast<uint32_t>(followed[1]) - 2u);
    EXPECT_EQ(followed[4], followed[3]);
    EXPECT_TRUE(app->game.debugView);
}

TEST_F(MainLoop, ClosingTheWindowEndsTheLoopWithExitCodeZero)
{
    headless::At(5).DestroyWindow();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(app->frameCounter, 6u);
}

TEST_F(MainLoop, FrameTimeFollowsTheClock)
{
    // The first reading is 2300 and the second 2316. The timer keeps now in milliseconds but
    // deltaTime in seconds, hence 0.016.
    headless::SetClock(2300, 16);
    headless::At(1).Quit(0);
    Run();
    EXPECT_DOUBLE_EQ(app->timer.now, 2316.0);
    EXPECT_DOUBLE_EQ(app->timer.deltaTime, 0.016);
    EXPECT_DOUBLE_EQ(app->timer.windowStart, 2000.0);
}

} // namespace
