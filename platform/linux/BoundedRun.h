#pragma once
// Work that may need more than the process can give, run within bounds: glslang's parser recurses
// once per nesting level of the source and its preprocessor expands macros without limit, and
// neither can be stopped or unwound from outside (an exception through it leaves its global lock
// held). So the work gets a thread with a stack of its own size and an allocation budget; a thread
// that overdraws the budget stops for good inside the allocation, holding nothing of the caller's.
#include <chrono>
#include <cstddef>
#include <functional>

namespace linux_backend {

struct RunBounds {
    size_t stackBytes;
    size_t allocationBytes;              // what operator new may hand out on the thread, net
    std::chrono::milliseconds time;      // a thread still running after this is given up
};

// True when the work ran to its end within the bounds. The work must own what it touches (the
// thread outlives a call that gives up on it); it runs alone, the caller waits.
bool RunBounded(const std::function<void()>& work, const RunBounds& bounds);

} // namespace linux_backend
