#include <cmath>
#include "input/Gamepad.h"
#include "platform/headless/Headless.h"
#include <gtest/gtest.h>

namespace {

TEST(GamepadDeadZone, ScalesTheRadialExcessAndCapsTheMagnitude)
{
    const struct {
        int16_t x, y;
        float expectX, expectY;
    } cases[] = {
        {32767, 0, 0.9999288f, 0.0f},   // about 1
        {-32768, 0, -1.0f, 0.0f},
        {8192, 0, 0.0f, 0.0f},            // magnitude exactly 0.25: not above the dead zone
        {8193, 0, 0.0000101733f, 0.0f},   // just outside
        {16384, 0, 0.1666667f, 0.0f},     // half deflection
        {0, -16384, 0.0f, -0.1666667f},
        {32767, 32767, 0.9999695f, 0.9999695f},   // the diagonal is capped at 1, not 0.707
        {5000, 5000, 0.0f, 0.0f},         // inside the circle on both axes
    };
    for (const auto& c : cases) {
        const StickValue v = DeadZonedStick(c.x, c.y);
        EXPECT_NEAR(v.x, c.expectX, 1e-6) << c.x << "," << c.y;
        EXPECT_NEAR(v.y, c.expectY, 1e-6) << c.x << "," << c.y;
    }
}

class GamepadPoll : public ::testing::Test {
protected:
    GamepadPoll() { headless::Reset(); }
    GamepadState pad;
};

TEST_F(GamepadPoll, SticksTriggersAndMaskBitsDriveTheRecords)
{
    ControllerState state;
    state.thumbLX = 32767;
    state.thumbRX = 8192;
    state.leftTrigger = 1;
    state.buttons = 0x1000 | 0x0080 | 0x0004;   // A, right stick, d-pad left
    headless::SetController(0, state);
    pad.Poll(300);
    EXPECT_TRUE(pad.connected);
    EXPECT_NEAR(pad.leftX.delta, 1.0f, 1e-4);
    EXPECT_EQ(pad.leftY.delta, 0.0f);
    EXPECT_EQ(pad.rightX.delta, 0.0f);
    for (size_t i = 0; i < pad.buttons.size(); ++i) {
        const auto which = static_cast<GamepadButton>(i);
        const bool down = which == GamepadButton::LeftTrigger || which == GamepadButton::A ||
                          which == GamepadButton::RightStick || which == GamepadButton::DPadLeft;
        EXPECT_EQ(pad.buttons[i].state, down ? ButtonState::Pressed : ButtonState::Up) << pad.buttons[i].name;
    }
    EXPECT_EQ(pad.button(GamepadButton::A).pressTime, 300);
    EXPECT_EQ(pad.xinputState.buttons, state.buttons);
}

// A stick reads the same however long the run has gone on: the totals grow without end, and the
// reading must not come from their difference (fuzzing found deltas just outside -1 … 1 after a
// few polls; near a total of 2^24 a half deflection read 0).
TEST_F(GamepadPoll, AStickReadsTheSameWhateverItsTotal)
{
    const struct {
        int16_t x, y;
        float totalBefore;
        int polls;
    } cases[] = {{-32768, -27902, 0.0f, 6}, {16384, 0, 16777216.0f, 1}, {16384, 0, -3.0e7f, 1}};
    for (const auto& c : cases) {
        GamepadState fresh;
        fresh.leftX.total = fresh.leftX.previous = c.totalBefore;
        ControllerState state;
        state.thumbLX = c.x;
        state.thumbLY = c.y;
        headless::SetController(0, state);
        const StickValue expected = DeadZonedStick(c.x, c.y);
        for (int i = 0; i < c.polls; ++i)
            fresh.Poll(10);
        EXPECT_EQ(fresh.leftX.delta, expected.x) << c.x << "," << c.y << " from a total of " << c.totalBefore;
        EXPECT_EQ(fresh.leftY.delta, expected.y) << c.x << "," << c.y << " from a total of " << c.totalBefore;
        EXPECT_LE(std::abs(fresh.leftX.delta), 1.0f);
    }
}

TEST_F(GamepadPoll, TwoPollsInOneFrameLeaveTheSecondPollsValues)
{
    ControllerState state;
    state.thumbLY = 16384;
    state.buttons = 0x1000;
    headless::SetController(0, state);
    pad.Poll(10);
    state.thumbLY = 32767;
    headless::SetController(0, state);
    pad.Poll(20);
    EXPECT_NEAR(pad.leftY.delta, 1.0f, 1e-4);
    EXPECT_EQ(pad.button(GamepadButton::A).state, ButtonState::Pressed);
    EXPECT_EQ(pad.button(GamepadButton::A).pressTime, 20);

    pad.EndFrame();
    state.buttons = 0;
    headless::SetController(0, state);
    pad.Poll(30);
    EXPECT_EQ(pad.button(GamepadButton::A).state, ButtonState::Released);
    pad.EndFrame();
    EXPECT_EQ(pad.button(GamepadButton::A).state, ButtonState::Up);
}

// Unplugged with a trigger and B held and the right stick pushed: the first failed poll lets go of
// everything; further failed polls change nothing.
TEST_F(GamepadPoll, AFailedPollAfterASuccessfulOneLetsGo)
{
    ControllerState state;
    state.thumbRY = -32768;
    state.rightTrigger = 200;
    state.buttons = 0x2000;   // B
    headless::SetController(0, state);
    pad.Poll(10);
    pad.EndFrame();
    headless::SetController(0, std::nullopt);
    pad.Poll(20);
    EXPECT_FALSE(pad.connected);
    EXPECT_EQ(pad.xinputState.rightTrigger, 0);
    EXPECT_EQ(pad.xinputState.thumbRY, 0);
    EXPECT_EQ(pad.rightY.delta, 0.0f);
    EXPECT_EQ(pad.button(GamepadButton::RightTrigger).state, ButtonState::Released);
    EXPECT_EQ(pad.button(GamepadButton::B).state, ButtonState::Released);
    pad.EndFrame();
    pad.Poll(30);
    for (const InputButton& record : pad.buttons)
        EXPECT_EQ(record.state, ButtonState::Up) << record.name;
    EXPECT_EQ(pad.rightY.delta, 0.0f);
}

} // namespace
