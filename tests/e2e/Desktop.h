#pragma once
// What the checks on a desktop (a window manager on the test's X display) share: the window that
// has the focus, and another program's window for the player to switch to.
#include "GameRun.h"
#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {

// The window that has the focus, as the window manager announces it.
inline std::string ActiveWindow()
{
    std::istringstream id(Capture("xdotool getactivewindow 2>/dev/null"));
    std::string window;
    id >> window;
    return window;
}

// The window manager moves the focus in its own time; the game takes no part in it.
inline bool WaitUntilActive(const std::string& window, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (ActiveWindow() == window)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Another program's window to switch to, placed right of the game's 1440 pixels so that it hides
// none of the game's picture.
class OtherWindow {
public:
    OtherWindow()
    {
        pid_ = fork();
        if (pid_ == 0) {
            execlp("xmessage", "xmessage", "-title", "Other", "-geometry", "+1500+200", "another program",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < end && window_.empty()) {
            if (auto id = FindWindow("Other"))
                window_ = *id;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~OtherWindow()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    const std::string& Window() const { return window_; }

private:
    pid_t pid_ = -1;
    std::string window_;
};

} // namespace e2e
