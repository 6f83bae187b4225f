#pragma once
// Keyboard, mouse and controller records as the frame steps see them. What changes them is
// declared by input/RawInput.h.
#include "input/Gamepad.h"
#include "input/InputTable.h"
#include <array>

// Totals grow for the whole run; a delta is the motion of the last completed frame.
struct MouseMotion {
    float totalX = 0, previousX = 0, deltaX = 0;
    float totalY = 0, previousY = 0, deltaY = 0;   // positive downward
    float totalWheel = 0, previousWheel = 0, deltaWheel = 0;   // 120 per notch

    void Close();
};

struct InputState {
    MouseMotion mouse;
    InputTable table;
    std::array<GamepadState, 4> gamepads;   // only controller 0 drives the game
};
