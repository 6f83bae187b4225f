#pragma once
// Graphics device, shader programs, fonts, shared buffers and fixed matrices.
#include "platform/Result.h"

struct App;

struct GraphicsState {
};

Result EnumerateHardware(App& app);
Result InitDevice(App& app);
Result LoadShaders(App& app);
Result LoadFonts(App& app);
Result LoadStartingGraphics(App& app);
void BeginFrame(App& app);
void PresentFrame(App& app);
void ReleaseDevice(App& app);   // ends with the font release
