#pragma once
// Processor usage of this process as a share of the whole machine, sampled at most every 200 ms.
#include <atomic>
#include <cstdint>
#include <deque>

struct CpuUsageSampler {
    int16_t clampedPercent = 0;          // the last value limited to 0 … 100, as appended to history
    std::deque<uint16_t> history;        // oldest first; the configuration loader prefills it
    uint64_t prevSystemKernel = 0, prevSystemUser = 0;     // 100-ns units, at the last sample
    uint64_t prevProcessKernel = 0, prevProcessUser = 0;
    int16_t computedPercent = -1;        // -1 until a first interval has been measured
    uint64_t lastSampleTick = 0;         // ms; 0 means no sample yet
    std::atomic<int32_t> busy{0};        // callers inside Sample
    uint8_t capacity = 100;
    // The panel's last reading of the working set (bytes); a failed read keeps it.
    uint32_t workingSetBytes = 0;

    // The usage in percent, not limited to 0 … 100. Measures only when more than 200 ms have
    // passed since the last measurement; each measurement appends one history sample.
    int16_t Sample();
};
