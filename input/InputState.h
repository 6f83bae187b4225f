#pragma once
// Keyboard, mouse and controller records as the frame steps see them.
#include "platform/Result.h"
#include "platform/Window.h"

struct App;

struct MouseMotion {
    float totalX = 0, previousX = 0, deltaX = 0;
    float totalY = 0, previousY = 0, deltaY = 0;
    float totalWheel = 0, previousWheel = 0, deltaWheel = 0;
};

struct InputState {
    MouseMotion mouse;
};

Result RegisterInput(App& app);                                          // the start-up stage
Result HandleRawInputMessage(App& app, const PlatformMessage& message);  // from the pump
void CloseInputFrame(InputState& input);  // mouse deltas, key and button states, connected controllers
