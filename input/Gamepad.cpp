#include "input/Gamepad.h"
#include <cmath>
#include <utility>

namespace {

struct ButtonEntry {
    const char* name;
    uint16_t mask;   // 0 for the triggers, which are judged by value
};

constexpr ButtonEntry kButtons[16] = {
    {"Left Trigger/L2", 0},       {"Right Trigger/R2", 0}, {"Left Bumper/L1", 0x0100},
    {"Right Bumper/R1", 0x0200},  {"Left Stick/L3", 0x0040}, {"Right Stick/R3", 0x0080},
    {"A/Cross", 0x1000},          {"B/Circle", 0x2000},    {"X/Square", 0x4000},
    {"Y/Triangle", 0x8000},       {"D-Pad Up", 0x0001},    {"D-Pad Down", 0x0002},
    {"D-Pad Left", 0x0004},       {"D-Pad Right", 0x0008}, {"Start", 0x0010},
    {"Back/Select", 0x0020},
};

constexpr float kStickScale = 0.000030517578f;   // 2^-15
constexpr float kDeadZone = 0.25f;

} // namespace

GamepadState::GamepadState()
{
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i].kind = ButtonKind::ControllerButton;
        buttons[i].name = kButtons[i].name;
        buttons[i].code = kButtons[i].mask;
    }
}

StickValue DeadZonedStick(int16_t rawX, int16_t rawY)
{
    const float x = static_cast<float>(rawX) * kStickScale;
    const float y = static_cast<float>(rawY) * kStickScale;
    float magnitude = static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y)));
    if (magnitude > 1.0f)
        magnitude = 1.0f;
    if (!(magnitude > kDeadZone))
        return {0.0f, 0.0f};
    const float scale = (magnitude - kDeadZone) / 0.75f;
    return {scale * x, scale * y};
}

void GamepadState::Poll(int32_t clockMs)
{
    const bool wasConnected = connected;
    xinputState = ControllerState{};
    connected = false;
    ControllerState read;
    if (ReadControllerState(userIndex, read) != 0) {
        if (wasConnected)
            LetGo();
        return;
    }
    xinputState = read;
    connected = true;

    const StickValue right = DeadZonedStick(read.thumbRX, read.thumbRY);
    const StickValue left = DeadZonedStick(read.thumbLX, read.thumbLY);
    rightX.Add(right.x);
    rightY.Add(right.y);
    leftX.Add(left.x);
    leftY.Add(left.y);

    // Any trigger value above 0 counts as pressed.
    for (auto [which, value] : {std::pair{GamepadButton::RightTrigger, read.rightTrigger},
                                std::pair{GamepadButton::LeftTrigger, read.leftTrigger}}) {
        if (value > 0)
            button(which).Press(clockMs);
        else
            button(which).ReleaseController();
    }
    for (InputButton& record : buttons) {
        if (record.code == 0)
            continue;
        if (read.buttons & record.code)
            record.Press(clockMs);
        else
            record.ReleaseController();
    }
}

void GamepadState::LetGo()
{
    for (StickAxis* axis : {&rightX, &rightY, &leftX, &leftY})
        axis->Add(0.0f);
    for (InputButton& record : buttons)
        record.ReleaseController();
}

void GamepadState::EndFrame()
{
    for (InputButton& record : buttons)
        record.EndFrame();
}
