#pragma once
// Milliseconds since the kernel started this process: exec and the loading of every library
// included, which a clock started by the program itself would miss. The start is counted in
// clock ticks (10 ms on Debian's kernels), so a single figure is good to about a tick.
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

inline double SinceProcessStart()
{
    std::ifstream file("/proc/self/stat");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t afterName = text.rfind(')');
    if (afterName == std::string::npos)
        return -1;
    // Field 22 (starttime) is the 20th after the closing parenthesis of the name.
    const char* p = text.c_str() + afterName + 2;
    for (int field = 3; field < 22 && *p; ++field)
        while (*p && *p++ != ' ') {
        }
    const unsigned long long startTicks = std::strtoull(p, nullptr, 10);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - static_cast<double>(startTicks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}
