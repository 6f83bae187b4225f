#pragma once
// What the checks on a desktop (a window manager on the test's X display) share: the window that
// has the focus, and another program's window for the player to switch to.
#include "GameRun.h"
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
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
    // xmessage is started again when its window has not shown after a while: on CI once (two
    // desktops starting at once, the game under Wine on one) its window never showed in a minute.
    // Each try that fails says what the X server had, so that such a run leaves its traces.
    OtherWindow()
    {
        for (int attempt = 1; attempt <= 3 && window_.empty(); ++attempt) {
            Start();
            const auto end = Clock::now() + std::chrono::seconds(20);
            while (Clock::now() < end && window_.empty()) {
                if (auto id = FindWindow("Other"))
                    window_ = *id;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (window_.empty()) {
                const std::string seen = Describe();
                const bool ended = Stop();
                std::fprintf(stderr, "[desktop] xmessage try %d: no window after 20 s (%s); %s\n", attempt,
                             ended ? "it had ended" : "it was still running", seen.c_str());
            }
        }
    }
    ~OtherWindow() { Stop(); }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    const std::string& Window() const { return window_; }

private:
    void Start()
    {
        pid_ = fork();
        if (pid_ == 0) {
            execlp("xmessage", "xmessage", "-title", "Other", "-geometry", "+1500+200", "another program",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // Ends xmessage; says whether it had already ended by itself.
    bool Stop()
    {
        if (pid_ <= 0)
            return false;
        const bool ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
        if (!ended) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        return ended;
    }
    static std::string Describe()
    {
        std::string tree = Capture("xwininfo -root -tree 2>&1 | grep -i -e other -e xmessage");
        std::string manager = Capture("xprop -root _NET_SUPPORTING_WM_CHECK 2>&1");
        std::string seen = "windows named so: [" + tree + "], window manager: " + manager;
        std::replace(seen.begin(), seen.end(), '\n', ' ');
        return seen;
    }

    pid_t pid_ = -1;
    std::string window_;
};

} // namespace e2e
