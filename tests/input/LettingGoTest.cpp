// Nothing stays down: a key let go while Alt is down, the window losing the keyboard, a
// controller unplugged. Frame by frame on the real main loop, as the frame steps see the input,
// and the player standing still at the end.
#include "shell/MainWindow.h"
#include "tests/support/HeadlessRun.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

constexpr uint16_t kW = 0x57, kAlt = 0x12;
constexpr uint32_t kSystemKeyDown = 0x0104, kSystemKeyUp = 0x0105;
constexpr uint16_t kRightDown = 0x0004;
constexpr int kLast = 110;

struct Seen {
    ButtonState forward, right, padB;
    float stickY;   // controller 0's left stick, vertical
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "W " << int(s.forward) << ", right button " << int(s.right) << ", B " << int(s.padB)
               << ", stick " << s.stickY;
}

struct Case {
    const char* what;
    std::function<void()> script;        // from frame 60 on, once the player has landed
    std::map<int, Seen> expected;        // frame -> the input its steps see
    float finalSpeed;                    // horizontal, after the last frame
};

TEST(LettingGo, NothingStaysDownAfterAltFocusLossOrUnplugging)
{
    using S = ButtonState;
    ControllerState forwardSprint;
    forwardSprint.thumbLY = 32767;
    forwardSprint.buttons = 0x2000;   // B/Circle: sprint
    const float fullStick = 0.9999288f;
    const Case cases[] = {
        {"W let go while Alt is down",
         [] {
             headless::At(60).KeyDown(kW);
             headless::At(62).RawKey(kAlt, kSystemKeyDown);
             headless::At(64).RawKey(kW, kSystemKeyUp);
             headless::At(66).RawKey(kAlt, kSystemKeyUp);
         },
         {{60, {S::Pressed, S::Up, S::Up, 0}}, {63, {S::Held, S::Up, S::Up, 0}},
          {64, {S::Released, S::Up, S::Up, 0}}, {65, {S::Up, S::Up, S::Up, 0}}, {kLast, {S::Up, S::Up, S::Up, 0}}},
         0.0f},
        // Alt+W: W's key-down comes as a system key (a press of nothing), its key-up as a release.
        {"W pressed and let go while Alt is down",
         [] {
             headless::At(60).RawKey(kAlt, kSystemKeyDown);
             headless::At(62).RawKey(kW, kSystemKeyDown);
             headless::At(64).RawKey(kW, kSystemKeyUp);
             headless::At(66).RawKey(kAlt, kSystemKeyUp);
         },
         {{62, {S::Up, S::Up, S::Up, 0}}, {64, {S::Up, S::Up, S::Up, 0}}, {65, {S::Up, S::Up, S::Up, 0}}},
         0.0f},
        {"focus lost with W and the right button held, both let go elsewhere",
         [] {
             headless::At(60).KeyDown(kW).Mouse(kRightDown);
             headless::At(64).FocusLost();
         },
         {{61, {S::Held, S::Held, S::Up, 0}}, {64, {S::Released, S::Released, S::Up, 0}},
          {65, {S::Up, S::Up, S::Up, 0}}, {kLast, {S::Up, S::Up, S::Up, 0}}},
         0.0f},
        {"controller unplugged with the stick forward and B held",
         [&] {
             headless::At(60).Controller(0, forwardSprint).ControllerReport();
             headless::At(70).Controller(0, std::nullopt).ControllerReport();
         },
         {{60, {S::Up, S::Up, S::Pressed, fullStick}}, {69, {S::Up, S::Up, S::Held, fullStick}},
          {70, {S::Up, S::Up, S::Released, 0}}, {71, {S::Up, S::Up, S::Up, 0}}, {kLast, {S::Up, S::Up, S::Up, 0}}},
         0.0f},
        // An unplugged controller sends no report: the removal notice is what reads it.
        {"controller unplugged with the stick forward and B held, told by a device change",
         [&] {
             headless::At(60).Controller(0, forwardSprint).ControllerReport();
             headless::At(70).Controller(0, std::nullopt).DeviceChange();
         },
         {{60, {S::Up, S::Up, S::Pressed, fullStick}}, {69, {S::Up, S::Up, S::Held, fullStick}},
          {70, {S::Up, S::Up, S::Released, 0}}, {71, {S::Up, S::Up, S::Up, 0}}, {kLast, {S::Up, S::Up, S::Up, 0}}},
         0.0f},
        // A controller plugged in is read on its arrival, before it sends a report.
        {"controller plugged in with the stick forward, told by a device change",
         [&] { headless::At(60).Controller(0, forwardSprint).DeviceChange(); },
         {{59, {S::Up, S::Up, S::Up, 0}}, {60, {S::Up, S::Up, S::Pressed, fullStick}},
          {61, {S::Up, S::Up, S::Held, fullStick}}},
         4.4f},
        // The controller is still there: its next report reads it as it is.
        {"focus lost with the stick forward, then a report",
         [&] {
             headless::At(60).Controller(0, forwardSprint).ControllerReport();
             headless::At(70).FocusLost();
             headless::At(80).ControllerReport();
         },
         {{69, {S::Up, S::Up, S::Held, fullStick}}, {70, {S::Up, S::Up, S::Released, 0}},
          {71, {S::Up, S::Up, S::Up, 0}}, {79, {S::Up, S::Up, S::Up, 0}},
          {80, {S::Up, S::Up, S::Pressed, fullStick}}},
         4.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessRun run;
        run.Config("[game]\nCameraWobble=0\n");
        c.script();
        std::map<int, Seen> seen;
        run.AfterPump([&](App& app, int frame) {
            if (!c.expected.count(frame))
                return;
            const GamepadState& pad = app.input.gamepads[0];
            seen[frame] = {app.input.table.keyForward.state, app.input.table.mouseRight.state,
                           pad.button(GamepadButton::B).state, pad.leftY.delta};
        });
        run.Run(kLast);
        for (const auto& [frame, expected] : c.expected)
            EXPECT_EQ(seen[frame], expected) << "frame " << frame;
        const btVector3 v = run.app->simulation.playerObject->body->getLinearVelocity();
        EXPECT_NEAR(std::hypot(v.x(), v.z()), c.finalSpeed, 2e-3);
    }
}

// A lone tap of Alt or F10 asks for the window's menu; the default answer to that is a modal
// menu loop in which no frame is drawn. Everything else keeps its default processing.
TEST(LettingGo, TheMenuKeyGetsNoDefaultProcessing)
{
    App app;
    EXPECT_FALSE(GameWindowProcedure(&app, WindowEvent{WindowEventKind::MenuKey, 0}));
    EXPECT_TRUE(GameWindowProcedure(&app, WindowEvent{WindowEventKind::FocusLost, 0}));
    EXPECT_TRUE(GameWindowProcedure(&app, WindowEvent{WindowEventKind::DeviceChange, 0}));
    EXPECT_TRUE(GameWindowProcedure(&app, WindowEvent{WindowEventKind::Other, 0}));
}

} // namespace
