#include "shell/FrameTimer.h"
#include <cmath>

void FrameTimer::Tick(int64_t clockMs)
{
    previous = now;
    now = static_cast<double>(clockMs);
    deltaTime = std::trunc(std::fabs(now - previous)) / period;
    ++framesInWindow;
    if (now >= windowStart + period) {
        const double elapsed = now - previous;
        // Two ticks in one millisecond while still catching up after a long start-up would
        // divide by zero; that tick has no measurable rate, so it keeps the last one.
        if (elapsed > 0.0) {
            const double fraction = (now - (windowStart + period)) / elapsed;
            framesPerSecond = static_cast<float>(framesInWindow) - static_cast<float>(fraction);
        }
        framesInWindow = 0;
        windowStart += period;
        if (framesPerSecond > maxFramesPerSecond)
            maxFramesPerSecond = framesPerSecond;
    }
}
