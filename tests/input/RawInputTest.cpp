// The raw-input handler on its own: reports in, record states and mouse totals out.
#include "input/InputState.h"
#include "input/RawInput.h"
#include "shell/GameConfig.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

RawInputReport KeyReport(uint16_t key, uint32_t message)
{
    RawInputReport report;
    report.type = RawInputType::Keyboard;
    report.keyboard = {key, message};
    return report;
}

RawInputReport MouseReport(uint16_t flags, int32_t dx = 0, int32_t dy = 0, uint16_t data = 0)
{
    RawInputReport report;
    report.type = RawInputType::Mouse;
    report.mouse = {flags, data, dx, dy};
    return report;
}

class RawInput : public ::testing::Test {
protected:
    RawInput() { input.table.BindKeys(GameConfig{}); }

    // Names of the key-list records in a given state.
    std::vector<std::string> KeysIn(ButtonState state) const
    {
        std::vector<std::string> names;
        for (auto record : InputTable::kKeyList)
            if ((input.table.*record).state == state)
                names.push_back((input.table.*record).name);
        return names;
    }

    InputState input;
};

TEST_F(RawInput, KeyReportsDriveEveryRecordWithTheCode)
{
    using Names = std::vector<std::string>;
    const struct {
        uint16_t key;
        uint32_t message;
        Names pressed, released;
    } cases[] = {
        {0xA0, 0x0100, {"Shift", "Shift"}, {}},        // keyShift and the default keySprint
        {0x20, 0x0101, {}, {}},                        // keySpace and keyJump, never seen down
        {0x57, 0x0100, {"W"}, {}},
        {0x57, 0x0104, {}, {}},                        // system-key press: no change
        {0x57, 0x0105, {}, {}},                        // system-key release of a key not down
        {0x99, 0x0100, {}, {}},                        // no record has this code
        {0x1B, 0x0100, {"Escape"}, {}},
    };
    for (const auto& c : cases) {
        input = InputState{};
        input.table.BindKeys(GameConfig{});
        ApplyRawInput(input, KeyReport(c.key, c.message), 77);
        EXPECT_EQ(KeysIn(ButtonState::Pressed), c.pressed) << std::hex << c.key << " " << c.message;
        EXPECT_EQ(KeysIn(ButtonState::Released), c.released) << std::hex << c.key << " " << c.message;
    }
    ApplyRawInput(input, KeyReport(0x1B, 0x0100), 77);
    EXPECT_EQ(input.table.keyEscape.pressTime, 77);
}

// A release ends a press; where there is none it changes nothing. Every other state takes it.
TEST_F(RawInput, AReleaseChangesOnlyAKeyThatIsDown)
{
    const struct {
        ButtonState before;
        uint32_t message;
        ButtonState after;
        int32_t pressTime;
    } cases[] = {
        {ButtonState::Up, 0x0101, ButtonState::Up, -1},
        {ButtonState::Up, 0x0105, ButtonState::Up, -1},
        {ButtonState::Pressed, 0x0101, ButtonState::Released, -1},
        {ButtonState::Held, 0x0105, ButtonState::Released, -1},
        {ButtonState::Released, 0x0101, ButtonState::Released, -1},
    };
    for (const auto& c : cases) {
        input.table.keyForward.state = c.before;
        input.table.keyForward.pressTime = c.before == ButtonState::Pressed || c.before == ButtonState::Held ? 30 : -1;
        ApplyRawInput(input, KeyReport(0x57, c.message), 77);
        EXPECT_EQ(input.table.keyForward.state, c.after) << int(c.before) << " " << std::hex << c.message;
        EXPECT_EQ(input.table.keyForward.pressTime, c.pressTime) << int(c.before) << " " << std::hex << c.message;
    }
}

TEST_F(RawInput, BoundKeysTakeTheLowSixteenBitsAndKeepTheirNames)
{
    GameConfig config;
    config.kForward = 0x26;        // Up arrow
    config.kJump = 0x10045;        // wider than a key code: 0x45, the same as kAction
    input.table.BindKeys(config);
    EXPECT_EQ(input.table.keyForward.code, 0x26);
    EXPECT_STREQ(input.table.keyForward.name, "W");
    EXPECT_EQ(input.table.keyJump.code, 0x45);

    ApplyRawInput(input, KeyReport(0x26, 0x0100), 1);
    EXPECT_EQ(input.table.keyForward.state, ButtonState::Pressed);
    ApplyRawInput(input, KeyReport(0x45, 0x0100), 1);
    EXPECT_EQ(input.table.keyJump.state, ButtonState::Pressed);
    EXPECT_EQ(input.table.keyAction.state, ButtonState::Pressed);
    ApplyRawInput(input, KeyReport(0x57, 0x0100), 1);   // W is no longer bound
    EXPECT_EQ(KeysIn(ButtonState::Pressed), (std::vector<std::string>{"W", "Space", "E"}));
}

TEST_F(RawInput, MouseButtonFlagsPressBeforeTheyRelease)
{
    const struct {
        uint16_t flags;
        ButtonState left, middle, right;
    } cases[] = {
        {0x0001, ButtonState::Pressed, ButtonState::Up, ButtonState::Up},
        {0x0003, ButtonState::Pressed, ButtonState::Up, ButtonState::Up},   // press and release: press
        {0x0002, ButtonState::Released, ButtonState::Up, ButtonState::Up},
        {0x0010, ButtonState::Up, ButtonState::Pressed, ButtonState::Up},
        {0x0020, ButtonState::Up, ButtonState::Released, ButtonState::Up},
        {0x0004, ButtonState::Up, ButtonState::Up, ButtonState::Pressed},
        {0x0008, ButtonState::Up, ButtonState::Up, ButtonState::Released},
        {0x0400, ButtonState::Up, ButtonState::Up, ButtonState::Up},        // wheel only
    };
    for (const auto& c : cases) {
        input = InputState{};
        ApplyRawInput(input, MouseReport(c.flags), 5);
        EXPECT_EQ(input.table.mouseLeft.state, c.left) << std::hex << c.flags;
        EXPECT_EQ(input.table.mouseMiddle.state, c.middle) << std::hex << c.flags;
        EXPECT_EQ(input.table.mouseRight.state, c.right) << std::hex << c.flags;
    }
}

TEST_F(RawInput, MotionAndWheelBecomeDeltasAtTheEndOfEachFrame)
{
    ApplyRawInput(input, MouseReport(0, 3, -2), 0);
    ApplyRawInput(input, MouseReport(0, 4, 5), 0);
    ApplyRawInput(input, MouseReport(0x0400, 0, 0, static_cast<uint16_t>(-120)), 0);
    ApplyRawInput(input, MouseReport(0, 0, 0, 240), 0);   // data without the wheel flag: ignored
    EXPECT_EQ(input.mouse.deltaX, 0.0f);                  // not before the frame closes
    CloseInputFrame(input);
    EXPECT_EQ(input.mouse.deltaX, 7.0f);
    EXPECT_EQ(input.mouse.deltaY, 3.0f);
    EXPECT_EQ(input.mouse.deltaWheel, -120.0f);
    CloseInputFrame(input);
    EXPECT_EQ(input.mouse.deltaX, 0.0f);
    EXPECT_EQ(input.mouse.deltaWheel, 0.0f);
    EXPECT_EQ(input.mouse.totalX, 7.0f);
    EXPECT_EQ(input.mouse.totalWheel, -120.0f);
}

TEST_F(RawInput, ClosingTheFrameAdvancesKeysButtonsAndControllers)
{
    ApplyRawInput(input, KeyReport(0x57, 0x0100), 0);
    ApplyRawInput(input, MouseReport(0x0008), 0);
    input.gamepads[0].connected = true;
    input.gamepads[0].button(GamepadButton::A).Press(0);
    input.gamepads[1].button(GamepadButton::A).Release();   // let go by the poll that found it unplugged
    CloseInputFrame(input);
    EXPECT_EQ(input.table.keyForward.state, ButtonState::Held);
    EXPECT_EQ(input.table.mouseRight.state, ButtonState::Up);
    EXPECT_EQ(input.gamepads[0].button(GamepadButton::A).state, ButtonState::Held);
    EXPECT_EQ(input.gamepads[1].button(GamepadButton::A).state, ButtonState::Up);
}

// Hold W, hold Alt, let W go, let Alt go: Windows reports W's release as a system key (0x0105).
TEST_F(RawInput, AKeyLetGoWhileAltIsDownIsReleased)
{
    const struct {
        uint16_t key;
        uint32_t message;
        ButtonState forward;   // after the frame closes
    } steps[] = {
        {0x57, 0x0100, ButtonState::Held},
        {0x12, 0x0104, ButtonState::Held},       // Alt down: a system key
        {0x57, 0x0105, ButtonState::Up},         // W up while Alt is down: Released, then Up
        {0x12, 0x0105, ButtonState::Up},
    };
    for (const auto& step : steps) {
        ApplyRawInput(input, KeyReport(step.key, step.message), 0);
        if (step.message == 0x0105 && step.key == 0x57) {
            EXPECT_EQ(input.table.keyForward.state, ButtonState::Released);
        }
        CloseInputFrame(input);
        EXPECT_EQ(input.table.keyForward.state, step.forward) << std::hex << step.key << " " << step.message;
    }
}

} // namespace
