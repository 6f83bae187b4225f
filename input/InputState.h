#pragma once
// Keyboard, mouse and controller records as the frame steps see them.
#include "input/Gamepad.h"
#include "input/InputTable.h"
#include "platform/Result.h"
#include "platform/Window.h"
#include <array>

class DebugConsole;
struct GameConfig;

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

// The start-up stage: registers the devices, notes the connected controllers, binds the keys.
Result RegisterInput(InputState& input, const GameConfig& config, DebugConsole& console);
Result HandleRawInputMessage(InputState& input, const PlatformMessage& message);  // from the pump
// The report a raw-input message carried, once read.
void ApplyRawInput(InputState& input, const RawInputReport& report, int32_t clockMs);
void CloseInputFrame(InputState& input);  // mouse deltas, key and button states, controllers
// The window lost the keyboard: what is down now (keys, mouse buttons, controllers' buttons and
// sticks) would never see its release.
void ReleaseEverythingDown(InputState& input);
