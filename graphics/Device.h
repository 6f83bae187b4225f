#pragma once
// The device, its swap chain, targets and pipeline states; the frame's clear and present; the
// release at shutdown.
#include "graphics/GraphicsState.h"
#include "platform/Result.h"

class DebugConsole;
struct GameConfig;
struct ResultReporter;

// The device stage.
Result InitDevice(GraphicsDevice& device, const HardwareInfo& hardware, const GameConfig& config,
                  const ResultReporter& report);

void BeginFrame(const GraphicsDevice& device);   // clears the targets, binds the shared buffers again
// depthOnState or depthOffState, stencil reference 1.
void BindDepthState(const GraphicsDevice& device, bool depthTest);
void PresentFrame(const GraphicsDevice& device, bool vsync);   // after the vertical blank when vsync
void ReleaseDevice(GraphicsState& graphics, DebugConsole& console);   // ends with the font release
