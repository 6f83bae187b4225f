#pragma once
// Runs a build of the game on the X display of the test (a private Xvfb that scripts/e2e.sh
// starts), drives it with xdotool and reads its pixels from screenshots. The same checks run
// against the Windows build under Wine and the native build. This is the one place that starts a
// game, finds its window and counts its frames: the end-to-end suites, the desktop soak, the
// checks across builds and the scripted demo of make run all go through it.
//
// Environment: GLIMMERFEN_LAUNCH ("wine", the default, or "native") and GLIMMERFEN_EXE (the
// program) name the build under test; GLIMMERFEN_REPO (for Shaders/), GLIMMERFEN_E2E_OUT (where
// working folders, screenshots and logs are kept), DISPLAY and, for Wine, its variables;
// GLIMMERFEN_FRAME_COUNTER (the frame counter library, by default the one beside the running
// program) for the native build.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

enum class Launch { Wine, Native };
// What a run starts: the Windows build under Wine, or the native program.
struct Program {
    Launch launch = Launch::Wine;
    std::string exe;
};
// The build under test, as the environment names it.
Launch LaunchUnderTest();
Program ProgramUnderTest();
const char* Name(Launch launch);   // "wine" or "native", as in file names and reports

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
// The text as one word of a shell command.
std::string ShellQuote(const std::string& text);
// A setting from the environment; empty when it is not set.
std::string Setting(const char* name);

// Takes a screenshot of the whole screen and keeps it as <out>/<name>.ppm (or at that path, when
// the name ends in .ppm).
Image Screenshot(const std::string& name);

// Saves a screenshot of the whole screen as a PNG file; false when it could not.
bool SaveScreenshot(const std::string& pngPath);

// The windows of that exact title (only those mapped, or also the hidden ones), and the process a
// window names as its owner ("" when it names none).
std::vector<std::string> WindowsTitled(const std::string& title, bool onlyVisible);
std::string OwnerOf(const std::string& window);

// The window of that exact title, if one is mapped; with an owner (a GameRun's process), only a
// window of that process or of one it started.
std::optional<std::string> FindWindow(const std::string& title, pid_t owner = 0, Launch launch = LaunchUnderTest());

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};
// Where a window (its client area) is on the screen, and its size (all 0 for a window that is gone).
Area WindowArea(const std::string& window);

// Presses Return in a message box, the way its system accepts a key.
void PressReturnIn(const std::string& window, Launch launch = LaunchUnderTest());

// Resident memory of a process, in KiB (0 once it is gone).
long ResidentKiB(pid_t pid);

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
        // Runs a copy of the program under this file name in the working folder, so that Wine's
        // per-program settings (AppDefaults, keyed by the file name) apply to this run alone.
        std::string exeName;
        // The program to start; by default the build under test.
        std::optional<Program> program;
        // Where the log, the frame count and the working folder go; by default GLIMMERFEN_E2E_OUT.
        std::string out;
        // An existing folder to run in, as it is (config and prepareShaders unused) ...
        std::string folder;
        // ... and, instead of the program, a command line that ends up starting it (a launcher);
        // program.exe then names what it starts, for the memory of the program's own process.
        std::vector<std::string> command;
        // NAME=value settings for the run, beside the environment of the test.
        std::vector<std::string> environment;
    };
    static constexpr const char* kCountFrames = "-all,+dxgi";
    explicit GameRun(Options options);
    ~GameRun();   // ends the run (by its process group) if it is still going
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    const std::string& Folder() const { return folder_; }
    // Waits for the main window and gives it the keyboard focus (FocusWindow). False on time-out,
    // or when the window never gets the keyboard.
    bool WaitForMainWindow(std::chrono::seconds timeout = kGenerousTimeout);
    const std::string& Window() const { return window_; }
    // Gives the main window the keyboard focus, through the window manager when there is one, by
    // hand on a bare X server, and waits until the X server has it there (xdotool
    // getwindowfocus): keys typed before then go to another window or to none. Asks again while
    // the game draws on; false if the focus never came (or the game ended or hung).
    bool FocusWindow();
    // The process the run started (wine, the native program, or script around either).
    pid_t Pid() const { return pid_; }
    // The program's own process among those of the run (under Wine, the one that runs the .exe),
    // 0 while there is none.
    pid_t ProgramPid() const;
    Launch GetLaunch() const { return program_.launch; }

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

    // Waits until the run's output holds the text. False if it ended first, or stopped drawing for
    // the hang limit.
    bool WaitForOutput(const std::string& text, std::chrono::seconds hangLimit = kGenerousTimeout);

    // Input goes to the window that has the focus: a test gives it to the main window first
    // (WaitForMainWindow, FocusWindow) and again after it has sent the focus elsewhere.
    void Xdotool(const std::string& arguments);
    // Holds keys down while the game draws this many frames: a key that goes down and up within
    // one frame never shows as pressed, and one the game reads per frame is seen by one of them.
    // Into the main window: the focus is given to it first.
    void HoldKeys(const std::string& keys, int frames);
    // Escape, as a player ends the game; the exit code, nullopt while it still runs. The key is
    // given again (focus first) if a press got lost before the window had the keyboard: a game
    // that draws on for a while after the key did not see it. It quits on the first one it sees.
    std::optional<int> QuitWithEscape();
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
    Program program_;
    std::string out_;
    std::string folder_, logPath_, window_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    // How far the log has been scanned for Present traces, and what was counted there; the tail
    // that might be the start of a trace cut by the end of the file waits for the next scan.
    std::streamoff logScanned_ = 0;
    std::string logCarry_;
    int framesPresented_ = 0;
};

} // namespace e2e
