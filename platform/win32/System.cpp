// Clocks and process / system figures. Implements platform/System.h.
#include "platform/System.h"
#include "platform/Live.h"
#include "platform/win32/Win32Common.h"
#include <psapi.h>
#include <ctime>
#include <limits>

namespace {
uint64_t Ticks(const FILETIME& time)
{
    // The two halves form one count of 100 ns units. The cast has to come before the shift, since
    // shifting a 32-bit value by 32 is undefined; high 1 and low 5 give 4294967301.
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
} // namespace

bool win32::RunningUnderWine()
{
    // ntdll is mapped into every Windows process, so a lookup is enough; the handle adds no
    // reference and needs no freeing.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The C runtime's clock() on Windows counts wall-clock time since the process started.
int64_t live::ElapsedClockMs() { return static_cast<int64_t>(clock()) * 1000 / CLOCKS_PER_SEC; }

uint64_t live::TickCountMs() { return GetTickCount(); }

bool live::ReadSystemTimes(uint64_t& idle, uint64_t& kernel, uint64_t& user)
{
    FILETIME idleTime, kernelTime, userTime;
    // On failure the caller's values stay untouched.
    if (!GetSystemTimes(&idleTime, &kernelTime, &userTime))
        return false;
    idle = Ticks(idleTime);
    kernel = Ticks(kernelTime);
    user = Ticks(userTime);
    return true;
}

bool live::ReadProcessTimes(uint64_t& kernel, uint64_t& user)
{
    // The call needs all four pointers, though only the last two results are used.
    FILETIME creation, exit, kernelTime, userTime;
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernelTime, &userTime))
        return false;
    kernel = Ticks(kernelTime);
    user = Ticks(userTime);
    return true;
}

bool live::ReadWorkingSetSize(uint32_t& bytes)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return false;
    // A 64-bit process could pass 4 GiB; the figure saturates rather than wrapping to a small one.
    const SIZE_T limit = std::numeric_limits<uint32_t>::max();
    // For example, 5 GiB reads as 4294967295, where a plain cast would give 1 GiB.
    bytes = static_cast<uint32_t>(counters.WorkingSetSize < limit ? counters.WorkingSetSize : limit);
    return true;
}

Result live::ReadTotalPhysicalMemory(uint64_t& bytes)
{
    MEMORYSTATUSEX status = {};
    // The call fails unless the size is filled in first.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return ResultFromSystemError(GetLastError());
    bytes = status.ullTotalPhys;
    return 0;
}

void SleepMs(uint32_t ms) { Sleep(ms); }
