#include "shell/FrameTimer.h"
#include <algorithm>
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
        // While windows are still being closed one per frame after a frame longer than a window,
        // the part of the last frame past the window's end can exceed the frames counted in it;
        // no frame ended in such a window, and a rate is never below zero.
        if (elapsed > 0.0) {
            const double fraction = (now - (windowStart + period)) / elapsed;
            framesPerSecond = std::max(0.0f, static_cast<float>(framesInWindow) - static_cast<float>(fraction));
        }
        framesInWindow = 0;
        windowStart += period;
        if (framesPerSecond > maxFramesPerSecond)
            maxFramesPerSecond = framesPerSecond;
    }
}
