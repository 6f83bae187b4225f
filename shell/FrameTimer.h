#pragma once
// Delta time per frame and frame-rate figures over one-second windows aligned to program start.
#include <cstdint>

struct FrameTimer {
    double now = 0.0;
    double previous = 0.0;
    double deltaTime = 0.0;
    double period = 1000.0;
    double windowStart = 0.0;
    int32_t framesInWindow = 0;
    float framesPerSecond = 0.0f;
    float maxFramesPerSecond = -1.0f;

    void Tick(int64_t clockMs);
};
