#pragma once
// Processor usage of this process as a share of the whole machine, sampled at most every 200 ms.
#include <cstdint>
#include <deque>

struct CpuUsageSampler {
    int16_t clampedPercent = 0;
    std::deque<uint16_t> history;
    uint8_t capacity = 100;

    // The graph starts as a flat line at 0.
    void PrefillHistory();
};
