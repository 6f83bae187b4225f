// Input through the real main loop: registration, the pump and the end-of-frame steps.
#include "shell/Text.h"
#include "tests/support/HeadlessRun.h"
#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

using Devices = std::vector<std::tuple<uint16_t, uint16_t, uint32_t>>;

TEST(InputScenario, RegistrationDetectsControllersAndBindsTheConfiguredKeys)
{
    HeadlessRun run;
    run.Config("[game]\nDebug=1\n[controls]\nkForward=0x26\nkAction=0x10045\n");
    headless::SetController(2, ControllerState{});
    run.Run(0);
    const App& app = *run.app;
    // Mouse without legacy messages (RIDEV_NOLEGACY); keyboard plain; game pad and joystick
    // announce arrival and removal (RIDEV_DEVNOTIFY).
    EXPECT_EQ(headless::RegisteredDevices(),
              (Devices{{0x01, 0x02, 0x30}, {0x01, 0x06, 0}, {0x01, 0x05, 0x2000}, {0x01, 0x04, 0x2000}}));
    for (uint8_t i = 0; i < 4; ++i) {
        EXPECT_EQ(app.input.gamepads[i].userIndex, i);
        EXPECT_EQ(app.input.gamepads[i].connected, i == 2) << int(i);
    }
    EXPECT_EQ(app.input.table.keyForward.code, 0x26);
    EXPECT_EQ(app.input.table.keyAction.code, 0x45);
    EXPECT_EQ(app.input.table.keySprint.code, 0xA0);
    EXPECT_STREQ(app.input.table.keyJump.name, "Space");
    EXPECT_NE(headless::ConsoleText().find(u"Initializing RID objects... done\nLoading shaders"), std::u16string::npos);
}

TEST(InputScenario, FailedRegistrationLogsTheCodeAndEndsTheProgram)
{
    HeadlessRun run;
    run.Config("[game]\nDebug=1\n");
    headless::FailOperation("RegisterRawDevices", static_cast<Result>(0x80070005));
    EXPECT_EQ(run.Run(5), 1);   // a failed start
    const std::u16string console = headless::ConsoleText();
    EXPECT_NE(console.find(u"Initializing RID objects... ERROR: -2147024891\n"), std::u16string::npos) << NarrowAscii(console);
    EXPECT_EQ(console.find(u"Loading shaders"), std::u16string::npos);
    EXPECT_EQ(run.app->input.table.keyForward.code, 0);   // never bound
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, u"HID objects registration failed! Program will now terminate.");
}

TEST(InputScenario, TheFrameStepsSeeThisPumpsButtonsAndLastFramesMotion)
{
    HeadlessRun run;
    headless::At(2).Mouse(0, 3, 1).Mouse(0x0004, 4, 0).KeyDown(0x57).UnreadableRawInput(static_cast<Result>(0x8007000E));
    headless::At(3).KeyDown(0x57).Mouse(0x0008);   // auto-repeat while held
    struct Seen {
        float deltaX, deltaY;
        ButtonState forward, right;
    };
    std::vector<Seen> seen;
    run.OnFrame([&](App& app, int) {
        seen.push_back({app.input.mouse.deltaX, app.input.mouse.deltaY, app.input.table.keyForward.state,
                        app.input.table.mouseRight.state});
    });
    run.Run(5);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[3].deltaX, 7.0f);   // frame 2's motion, closed at its end
    EXPECT_EQ(seen[3].deltaY, 1.0f);
    EXPECT_EQ(seen[4].deltaX, 0.0f);
    EXPECT_EQ(seen[3].forward, ButtonState::Held);
    EXPECT_EQ(seen[4].forward, ButtonState::Held);
    EXPECT_EQ(seen[3].right, ButtonState::Held);
    EXPECT_EQ(seen[4].right, ButtonState::Up);
    EXPECT_EQ(run.app->input.table.keyForward.pressTime, 16 + 2 * 16);   // the clock of frame 2
}

TEST(InputScenario, AReadThatIsDroppedAppliesNothing)
{
    // Controller 1 is plugged in but has not reported: only an applied record could poll it.
    ControllerState a;
    a.buttons = 0x1000;
    const struct {
        const char* what;
        std::function<void(headless::FrameScript&)> drop;
    } cases[] = {
        {"empty read, no last error", [](headless::FrameScript& f) { f.UnreadableRawInput(0); }},
        {"short read, out of memory", [](headless::FrameScript& f) { f.UnreadableRawInput(static_cast<Result>(0x8007000E)); }},
        {"no buffer", [](headless::FrameScript& f) { f.RawInputWithoutBuffer(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessRun run;
        headless::At(2).Controller(1, a);
        c.drop(headless::At(2));
        c.drop(headless::At(2));
        headless::At(2).KeyDown(0x57);   // the pump goes on with the next message
        run.Run(3);
        const InputState& input = run.app->input;
        for (const GamepadState& pad : input.gamepads) {
            EXPECT_FALSE(pad.connected) << int(pad.userIndex);
            EXPECT_EQ(pad.button(GamepadButton::A).state, ButtonState::Up) << int(pad.userIndex);
        }
        EXPECT_EQ(input.mouse.totalX, 0.0f);
        EXPECT_EQ(input.table.mouseLeft.state, ButtonState::Up);
        EXPECT_EQ(input.table.keyForward.state, ButtonState::Held);
    }
}

TEST(InputScenario, ControllerReportsPollEveryControllerAndAVanishedOneLetsGo)
{
    HeadlessRun run;
    ControllerState a;
    a.buttons = 0x1000;
    a.thumbRX = 32767;
    // Plugged in after start-up; the report polls it anyway.
    headless::At(2).Controller(1, a).ControllerReport();
    headless::At(4).Controller(3, a).ControllerReport().Controller(3, std::nullopt).ControllerReport();
    std::vector<GamepadState> pad1, pad3;
    run.OnFrame([&](App& app, int) {
        pad1.push_back(app.input.gamepads[1]);
        pad3.push_back(app.input.gamepads[3]);
    });
    run.Run(7);
    EXPECT_FALSE(pad1[2].connected);
    EXPECT_TRUE(pad1[3].connected);
    EXPECT_EQ(pad1[3].button(GamepadButton::A).state, ButtonState::Held);
    EXPECT_NEAR(pad1[3].rightX.delta, 1.0f, 1e-4);
    // No report since frame 2 (frame 4's polls do not change controller 1): the delta stays.
    EXPECT_NEAR(pad1[7].rightX.delta, 1.0f, 1e-4);
    EXPECT_EQ(pad1[7].button(GamepadButton::A).state, ButtonState::Held);
    // Controller 3 went away in the frame its button went down: let go, then advanced to Up.
    EXPECT_FALSE(pad3[5].connected);
    EXPECT_EQ(pad3[5].button(GamepadButton::A).state, ButtonState::Up);
    EXPECT_EQ(pad3[7].button(GamepadButton::A).state, ButtonState::Up);
    EXPECT_EQ(pad3[7].rightX.delta, 0.0f);
}

} // namespace
