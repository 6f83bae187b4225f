#pragma once
// Runs a build of the game on the X display of the test (a private Xvfb started by
// scripts/e2e.sh or scripts/e2e-native.sh), drives it with xdotool and reads its pixels from
// screenshots. The same checks run against the Windows build under Wine and the native build.
//
// Environment: GLIMMERFEN_LAUNCH ("wine", the default, or "native"), GLIMMERFEN_EXE (the
// program), GLIMMERFEN_REPO (for Shaders/), GLIMMERFEN_E2E_OUT (where working folders,
// screenshots and logs are kept), DISPLAY and, for Wine, its variables; GLIMMERFEN_PACKAGE (the
// zip of make dist) for the package's test; GLIMMERFEN_FRAME_COUNTER (the frame counter library)
// for the native build.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
std::string Describe(const Rgb& color);
// Each channel within tolerance.
bool Near(const Rgb& a, const Rgb& b, int tolerance = 24);

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::string path;   // where the screenshot was saved
    Rgb At(int x, int y) const;
};

// Runs a shell command, returns its standard output (and its exit status through status).
std::string Capture(const std::string& command, int* status = nullptr);

// Takes a screenshot of the whole screen and keeps it as <out>/<name>.ppm.
Image Screenshot(const std::string& name);

// The window of that exact title, if one is mapped; with an owner (a GameRun's process), only a
// window of that process or of one it started.
std::optional<std::string> FindWindow(const std::string& title, pid_t owner = 0);

// Presses Return in a message box, the way its system accepts a key.
void PressReturnIn(const std::string& window);

using Clock = std::chrono::steady_clock;
// Only a game that has hung, or a step that does not involve it, runs into this.
constexpr std::chrono::seconds kGenerousTimeout{240};

class GameRun {
public:
    struct Options {
        std::string name;                       // for the working folder and the screenshots
        std::string config;                     // the bytes of config.ini
        std::function<void(const std::string& shaders)> prepareShaders;   // default: copy the repo's
        bool underPseudoTerminal = false;       // capture the console (script -qfec)
        // Wine's dxgi channel traces every Present: the log then counts the frames the game has
        // drawn, without the program showing or writing anything of its own. Add channels
        // (e.g. "+msgbox" to read message box texts) rather than dropping this one. The native
        // build's frames are counted by a preloaded library instead.
        std::string wineDebug = kCountFrames;
        // A zip as players get it: unpacked into a fresh temporary folder, and the glimmerfen.exe
        // in the zip's one folder started there with its own config.ini and Shaders (config and
        // prepareShaders unused).
        std::string package;
        // Runs a copy of the program under this file name in the working folder, so that Wine's
        // per-program settings (AppDefaults, keyed by the file name) apply to this run alone.
        std::string exeName;
    };
    static constexpr const char* kCountFrames = "-all,+dxgi";
    explicit GameRun(Options options);
    ~GameRun();   // ends the run (by its process group) if it is still going; removes a package's folder
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    const std::string& Folder() const { return folder_; }
    // Waits for the main window and gives it the keyboard focus. False on time-out.
    bool WaitForMainWindow(std::chrono::seconds timeout = kGenerousTimeout);
    const std::string& Window() const { return window_; }
    // The process the run started (wine, the native program, or script around either).
    pid_t Pid() const { return pid_; }

    // Frames presented so far (Present calls in the log). The frame of count n is on the screen
    // once the count has passed n: the trace is written as Present begins.
    int FramesPresented();
    // Waits until the game has presented this many more frames. False if it ended or stopped
    // drawing first (the wall-clock limit only catches a hang).
    bool WaitForFrames(int frames, std::chrono::seconds hangLimit = kGenerousTimeout);

    // Polls screenshots until the condition holds; the last screenshot is returned either way.
    // Gives up once the game has drawn frameBudget frames without the condition holding (or has
    // drawn nothing for the wall-clock limit), so a slow machine only makes it wait longer.
    bool WaitFor(const std::string& what, const std::function<bool(const Image&)>& condition, Image& last,
                 int frameBudget = kFrameBudget);
    static constexpr int kFrameBudget = 600;

    void Xdotool(const std::string& arguments);   // input goes to the focused main window
    bool Running();
    // The process's exit code once it has ended, nullopt on time-out.
    std::optional<int> WaitForExit(std::chrono::seconds timeout = kGenerousTimeout);
    std::string Log() const;   // stdout and stderr of the run (the console under a pseudo-terminal)
    // The texts of the message boxes the run showed, in order, line breaks written as "\\n":
    // Wine traces them (with wineDebug "+msgbox"); the native build writes each box to
    // standard error too.
    std::vector<std::string> MessageBoxTexts() const;

private:
    std::string FrameCountPath() const;   // the native build's frame count (its size)

    Options options_;
    std::string folder_, logPath_, window_;
    std::string unpacked_;   // a package's temporary folder (folder_ is the zip's folder in it)
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    // How far the log has been scanned for Present traces, and what was counted there; the tail
    // that might be the start of a trace cut by the end of the file waits for the next scan.
    std::streamoff logScanned_ = 0;
    std::string logCarry_;
    int framesPresented_ = 0;
};

} // namespace e2e
