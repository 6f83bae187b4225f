#include "render/CpuUsageSampler.h"
#include "platform/System.h"
#include <algorithm>
#include <cmath>
#include <limits>

int16_t CpuUsageSampler::Sample()
{
    int16_t value = computedPercent;
    // Only one caller measures at a time; any other records the previous value.
    if (busy.fetch_add(1) + 1 == 1) {
        const uint64_t now = TickCountMs();
        if (now - lastSampleTick <= 200) {
            busy.fetch_sub(1);
            return value;
        }
        uint64_t idle = 0, systemKernel = 0, systemUser = 0, processKernel = 0, processUser = 0;
        if (!ReadSystemTimes(idle, systemKernel, systemUser) || !ReadProcessTimes(processKernel, processUser)) {
            busy.fetch_sub(1);
            return value;
        }
        if (lastSampleTick != 0) {
            // The system's kernel time includes its idle time: s is all the processor time
            // that passed on all processors.
            const uint64_t system = (systemKernel - prevSystemKernel) + (systemUser - prevSystemUser);
            if (system != 0) {
                const uint64_t process = (processKernel - prevProcessKernel) + (processUser - prevProcessUser);
                // Truncated toward zero and kept in 16 bits. A process clock that ran backwards
                // wraps its difference to nearly 2^64, a quotient far beyond 16 bits: anything
                // the store cannot hold reads as 0 rather than as whatever its low bits say.
                const double quotient = std::trunc(static_cast<double>(process) * 100.0 / static_cast<double>(system));
                const bool representable = quotient >= std::numeric_limits<int16_t>::min() &&
                                           quotient <= std::numeric_limits<int16_t>::max();
                computedPercent = static_cast<int16_t>(representable ? quotient : 0.0);
            }
        }
        prevSystemKernel = systemKernel;
        prevSystemUser = systemUser;
        prevProcessKernel = processKernel;
        prevProcessUser = processUser;
        lastSampleTick = TickCountMs();
        value = computedPercent;
    }
    busy.fetch_sub(1);
    clampedPercent = std::clamp<int16_t>(value, 0, 100);
    history.push_back(static_cast<uint16_t>(clampedPercent));
    if (history.size() > capacity)
        history.pop_front();
    return value;
}
