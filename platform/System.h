#pragma once
// Clocks and process / system figures.
// The clocks and figures are the session journal's (platform/Live.h).
// Their live:: readings and SleepMs are each backend's: Windows: platform/win32/System.cpp.
// Linux: platform/linux/System.cpp (/proc and the C library). Tests:
// platform/headless/HeadlessSystem.cpp (a clock and figures the test sets).
#include "platform/Result.h"
#include <cstdint>

// clock(): elapsed real (wall-clock) milliseconds since the program started.
int64_t ElapsedClockMs();

// GetTickCount: milliseconds since the system started.
uint64_t TickCountMs();

// Cumulative processor times in 100-ns units. The system's kernel time includes its idle time.
bool ReadSystemTimes(uint64_t& idle, uint64_t& kernel, uint64_t& user);
bool ReadProcessTimes(uint64_t& kernel, uint64_t& user);

// The process's working set in bytes; false (bytes untouched) on failure.
bool ReadWorkingSetSize(uint32_t& bytes);

// GlobalMemoryStatusEx: total physical memory. On failure, the last system error as a result code.
Result ReadTotalPhysicalMemory(uint64_t& bytes);

// Gives the processor away for about ms milliseconds (a paced replay waiting for its next
// frame). Headless: returns at once; its clock moves with the message pumps.
void SleepMs(uint32_t ms);
