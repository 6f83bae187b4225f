// See BoundedRun.h. The budget is kept by the program's operator new: each thread may carry one,
// and only a bounded run's thread does.
#include "platform/linux/BoundedRun.h"
#include <condition_variable>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace {

struct Run {
    std::function<void()> work;
    long long budget = 0;
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    bool overdrawn = false;
};

thread_local Run* tRun = nullptr;

// The thread of a run that overdrew its budget: told, then parked for the rest of the process.
[[noreturn]] void Park(Run& run)
{
    tRun = nullptr;
    {
        std::lock_guard<std::mutex> lock(run.mutex);
        run.overdrawn = true;
    }
    run.changed.notify_all();
    for (;;)
        ::pause();
}

void* RunThread(void* argument)
{
    // Owned by the thread too: a caller that gave up may be gone when the work ends.
    const std::unique_ptr<std::shared_ptr<Run>> handed(static_cast<std::shared_ptr<Run>*>(argument));
    const std::shared_ptr<Run> run = *handed;
    tRun = run.get();
    run->work();
    tRun = nullptr;
    {
        std::lock_guard<std::mutex> lock(run->mutex);
        run->finished = true;
    }
    run->changed.notify_all();
    return nullptr;
}

} // namespace

// The replacement pair: what this operator new takes from malloc, this operator delete gives
// back to free (GCC sees only the names and warns).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    if (Run* run = tRun) {
        run->budget -= static_cast<long long>(malloc_usable_size(block));
        if (run->budget < 0)
            Park(*run);
    }
    return block;
}

void operator delete(void* block) noexcept
{
    if (block && tRun)
        tRun->budget += static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}

void operator delete(void* block, size_t) noexcept { operator delete(block); }

namespace linux_backend {

bool RunBounded(const std::function<void()>& work, const RunBounds& bounds)
{
    auto run = std::make_shared<Run>();
    run->work = work;
    run->budget = static_cast<long long>(bounds.allocationBytes);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, bounds.stackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto* handed = new std::shared_ptr<Run>(run);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, RunThread, handed) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        delete handed;
        return false;
    }
    std::unique_lock<std::mutex> lock(run->mutex);
    run->changed.wait_for(lock, bounds.time, [&] { return run->finished || run->overdrawn; });
    return run->finished;
}

} // namespace linux_backend
