#pragma once
// Raw keyboard and mouse reports, device registration and the end of an input frame.
#include "input/InputState.h"
#include "platform/Input.h"
#include "platform/Result.h"
#include "platform/Window.h"
#include <cstdint>

class DebugConsole;
struct GameConfig;

// The start-up stage: registers the devices, notes the connected controllers, binds the keys.
Result RegisterInput(InputState& input, const GameConfig& config, DebugConsole& console);
Result HandleRawInputMessage(InputState& input, const PlatformMessage& message);  // from the pump
// The report a raw-input message carried, once read.
void ApplyRawInput(InputState& input, const RawInputReport& report, int32_t clockMs);
void CloseInputFrame(InputState& input);  // mouse deltas, key and button states, controllers
// A game pad or joystick came or went: every controller is read now, so that one just unplugged
// lets go of its buttons and sticks.
void PollAllControllers(InputState& input);
// The window lost the keyboard: what is down now (keys, mouse buttons, controllers' buttons and
// sticks) would never see its release.
void ReleaseEverythingDown(InputState& input);
