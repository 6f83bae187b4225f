#pragma once
// The font stage and the release of the fonts at shutdown.
#include "graphics/GraphicsState.h"
#include "platform/Result.h"

class DebugConsole;
struct ResultReporter;

Result LoadFonts(FontSet& fonts, gfx::Device* device, const ResultReporter& report);
void ReleaseFonts(FontSet& fonts, DebugConsole& console);
