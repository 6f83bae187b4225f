#pragma once
// Start-up work that needs neither the window nor the device: glslang's built-in tables and
// fontconfig's configuration. While the main thread opens SDL, the window and the GL context
// (most of that time spent loading and starting Mesa and LLVM), a second thread does it, so the
// shader and font stages find it done. Only this backend's libraries are touched there, each of
// them safe to use from two threads; the program itself stays on the main thread.
#include <thread>

namespace linux_backend {

class StartUpWarmUp {
public:
    StartUpWarmUp();
    ~StartUpWarmUp();   // waits for the thread, which ends on its own within start-up
    StartUpWarmUp(const StartUpWarmUp&) = delete;
    StartUpWarmUp& operator=(const StartUpWarmUp&) = delete;

private:
    std::thread thread_;
};

} // namespace linux_backend
