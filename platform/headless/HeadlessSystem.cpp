// System contract (platform/System.h) on the headless machine: the scripted clock and figures a test sets.
#include "platform/System.h"
#include "platform/Live.h"
#include "platform/headless/HeadlessState.h"

using headless::detail::state;

namespace headless {
// Answers the clock, processor-time and memory readings from the shared state, so figures a test
// sets through this reference are what the next reading gives. Time moves with the pump's frame
// index, not a real clock, and sleeping returns at once.
SystemFigures& System() { return state().system; }
} // namespace headless

int64_t live::ElapsedClockMs() { return headless::detail::ClockAt(state().frame); }

uint64_t live::TickCountMs() { return state().system.tickCountMs; }

bool live::ReadSystemTimes(uint64_t& idle, uint64_t& kernel, uint64_t& user)
{
    // Asked before any output is written, so a failed reading leaves the caller's values as they
    // were.
    if (headless::TakeFailure("ReadSystemTimes"))
        return false;
    idle = state().system.systemIdle;
    kernel = state().system.systemKernel;
    user = state().system.systemUser;
    return true;
}

bool live::ReadProcessTimes(uint64_t& kernel, uint64_t& user)
{
    if (headless::TakeFailure("ReadProcessTimes"))
        return false;
    kernel = state().system.processKernel;
    user = state().system.processUser;
    return true;
}

bool live::ReadWorkingSetSize(uint32_t& bytes)
{
    if (headless::TakeFailure("ReadWorkingSetSize"))
        return false;
    bytes = state().system.workingSetBytes;
    return true;
}

Result live::ReadTotalPhysicalMemory(uint64_t& bytes)
{
    // Hands on the failure's own code, where the boolean readings just give false.
    if (auto failure = headless::TakeFailure("ReadTotalPhysicalMemory"))
        return *failure;
    bytes = state().system.totalPhysicalMemory;
    return 0;
}

void SleepMs(uint32_t) {}
