#pragma once
// A FIFO where a file should be, and a way to see whether a reader waited on it without the test
// waiting forever: a call still running after a while is released by opening the FIFO for writing
// and closing it again (its reader then reads an empty file).
#ifndef _WIN32
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

inline bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// True when the call was still waiting on the FIFO after ten seconds.
template <class Call>
bool WaitedOnFifo(const std::filesystem::path& fifo, Call call)
{
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        done.get();
        return false;
    }
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    done.get();
    return true;
}
#endif
