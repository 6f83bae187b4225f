#pragma once
// The first graphics stage: the desktop mode's refresh rate, the adapter's video memory and the
// machine's physical memory.
#include "graphics/GraphicsState.h"
#include "platform/Result.h"

struct ResultReporter;

// Logs to the reporter's console and reports its failing call through it, like every stage.
Result EnumerateHardware(HardwareInfo& hardware, const ResultReporter& report);
