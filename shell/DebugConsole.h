#pragma once
// The program's only log: a console that exists only with Debug on; every write is dropped otherwise.
#include "platform/Result.h"
#include <string_view>

class DebugConsole {
public:
    bool enabled = false;             // the Debug setting
    float statusAccumulator = 0.0f;   // seconds since the status line was last rewritten

    void Open();
    Result Write(std::u16string_view text);
    // "ERROR: ", the signed decimal code, "\n": three writes.
    void WriteFailure(Result code);
    void WriteNumber(long long value);   // decimal, no padding
    // Once per frame with Debug on: rewrites the mouse-total line at most every 0.05 s.
    void UpdateStatusLine(double lastFrameTime, float totalX, float totalY);
};
