#pragma once
// One game controller: its last state, the dead-zoned sticks and sixteen button records.
#include "input/InputButton.h"
#include "platform/Input.h"
#include <array>
#include <cstddef>
#include <cstdint>

// Buttons in list order; the index into GamepadState::buttons.
enum class GamepadButton : uint8_t {
    LeftTrigger, RightTrigger, LeftBumper, RightBumper, LeftStick, RightStick,
    A, B, X, Y, DPadUp, DPadDown, DPadLeft, DPadRight, Start, Back,
};

// Readers use only delta: the dead-zoned value of the latest successful poll. The total and
// previous only serve to produce it.
struct StickAxis {
    float total = 0, previous = 0, delta = 0;
    // The delta is the value this poll adds, taken as it is rather than as total - previous: the
    // total grows for the whole run, and a float difference of two large totals no longer gives
    // back what was added (slightly outside -1 … 1 after a few polls, 0 or 2 for a half deflection
    // once the total nears 2^24).
    void Add(float value)
    {
        total += value;
        previous = total;
        delta = value;
    }
};

struct GamepadState {
    GamepadState();

    ControllerState xinputState;   // last successful poll; all zero after a failed one
    StickAxis rightX, leftX, rightY, leftY;
    std::array<InputButton, 16> buttons;   // in GamepadButton order
    uint8_t userIndex = 0;
    bool connected = false;

    InputButton& button(GamepadButton which) { return buttons[static_cast<size_t>(which)]; }
    const InputButton& button(GamepadButton which) const { return buttons[static_cast<size_t>(which)]; }

    // A failed read is how an absent controller answers. The first one after a successful read
    // means it was unplugged: its buttons are let go and its sticks read 0, or the player would
    // keep running on the last state it sent. Later failed reads change nothing.
    void Poll(int32_t clockMs);
    void EndFrame();
    // Buttons let go (through Released to Up) and sticks at 0, as if the player had let go.
    void LetGo();
};

// The share of one stick axis that lies outside the radial dead zone of 0.25, scaled so that
// full deflection still reads 1. The magnitude is capped at 1, so a diagonal reads 1 on both axes.
struct StickValue {
    float x = 0, y = 0;
};
StickValue DeadZonedStick(int16_t rawX, int16_t rawY);
