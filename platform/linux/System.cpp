// Clocks and process / system figures from /proc and the C library, in the units of their
// Windows counterparts (milliseconds, 100-ns ticks, bytes). Implements platform/System.h.
#include "platform/System.h"
#include "platform/Live.h"
#include "platform/linux/Backend.h"
#include "platform/linux/SystemErrors.h"
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr uint64_t kTicksPerSecond = 10'000'000;   // 100-ns units

} // namespace

int64_t live::ElapsedClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - linux_backend::state.programStart)
        .count();
}

uint64_t live::TickCountMs()
{
    // Time since boot, sleep included, cut to 32 bits like GetTickCount's.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
    return ms & 0xFFFFFFFFu;
}

bool live::ReadSystemTimes(uint64_t& idle, uint64_t& kernel, uint64_t& user)
{
    std::ifstream file("/proc/stat");
    std::string label;
    uint64_t userTicks = 0, nice = 0, system = 0, idleTicks = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    if (!(file >> label >> userTicks >> nice >> system >> idleTicks) || label != "cpu")
        return false;
    file >> iowait >> irq >> softirq >> steal;   // absent on old kernels: they stay 0
    const long hertz = sysconf(_SC_CLK_TCK);
    if (hertz <= 0)
        return false;
    const auto ticks = [hertz](uint64_t clockTicks) { return clockTicks * kTicksPerSecond / static_cast<uint64_t>(hertz); };
    // Windows counts waiting for the disk as idle, and its kernel time includes the idle time.
    idle = ticks(idleTicks + iowait);
    kernel = ticks(system + irq + softirq + steal) + idle;
    user = ticks(userTicks + nice);
    return true;
}

bool live::ReadProcessTimes(uint64_t& kernel, uint64_t& user)
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return false;
    const auto ticks = [](const timeval& t) {
        return static_cast<uint64_t>(t.tv_sec) * kTicksPerSecond + static_cast<uint64_t>(t.tv_usec) * 10;
    };
    kernel = ticks(usage.ru_stime);
    user = ticks(usage.ru_utime);
    return true;
}

bool live::ReadWorkingSetSize(uint32_t& bytes)
{
    // The resident pages are what Windows calls the working set.
    std::ifstream file("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    if (!(file >> size >> resident))
        return false;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return false;
    const uint64_t total = resident * static_cast<uint64_t>(page);
    // Saturates rather than wrapping to a small figure, as on Windows.
    bytes = static_cast<uint32_t>(total < std::numeric_limits<uint32_t>::max() ? total
                                                                               : std::numeric_limits<uint32_t>::max());
    return true;
}

Result live::ReadTotalPhysicalMemory(uint64_t& bytes)
{
    std::ifstream file("/proc/meminfo");
    if (!file)
        return linux_backend::ResultFromErrno(errno ? errno : ENOENT);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string name, unit;
        uint64_t kilobytes = 0;
        if (fields >> name >> kilobytes >> unit && name == "MemTotal:") {
            bytes = kilobytes * 1024;
            return 0;
        }
    }
    return linux_backend::ResultFromErrno(EIO);
}

void SleepMs(uint32_t ms)
{
    const timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
}
