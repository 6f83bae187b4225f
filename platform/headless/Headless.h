#pragma once
// The headless backend's controls for tests and benchmarks.
//
// A run is scripted per frame: the events of frame k are delivered by the message pump of the
// k-th pass of the main loop (counting from 0), and the clock reads the frame's time from the
// start of that pump on. The config file lives in memory, console text and message boxes are
// captured, and any named platform operation can be made to fail with a chosen result code.
#include "platform/Input.h"
#include "platform/Result.h"
#include "platform/Window.h"
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace headless {

struct ScriptedEvent {
    enum class Kind { RawInput, UnreadableRawInput, RawInputWithoutBuffer, WindowEvent, Quit, Controller } kind;
    RawInputReport report;           // RawInput
    Result readResult = 0;           // UnreadableRawInput
    WindowEvent window;              // WindowEvent
    int32_t exitCode = 0;            // Quit
    uint32_t controllerIndex = 0;    // Controller
    std::optional<ControllerState> controller;
};

// Events of one frame, delivered in the order they were added.
class FrameScript {
public:
    FrameScript& KeyDown(uint16_t virtualKey);                 // raw keyboard, message 0x0100
    FrameScript& KeyUp(uint16_t virtualKey);                   // raw keyboard, message 0x0101
    FrameScript& RawKey(uint16_t virtualKey, uint32_t message);
    FrameScript& Mouse(uint16_t buttonFlags, int32_t dx = 0, int32_t dy = 0, int16_t wheel = 0);
    FrameScript& ControllerReport();                           // a game pad / joystick report
    FrameScript& UnreadableRawInput(Result code);              // a raw-input message read short, this last error
    FrameScript& RawInputWithoutBuffer();                      // a raw-input message no buffer could be had for
    FrameScript& WindowKeyDown(uint32_t virtualKey);           // WM_KEYDOWN to the window procedure
    FrameScript& OtherWindowMessage();                         // anything the procedure ignores
    FrameScript& DestroyWindow();                              // the user closed the window
    FrameScript& FocusLost();                                  // another window took the keyboard
    FrameScript& MenuKey();                                    // Alt or F10 alone asked for the menu
    FrameScript& DeviceChange();                               // a game pad or joystick came or went
    FrameScript& Quit(int32_t exitCode = 0);                   // a quit message in the queue
    // The controller at index reads this state (or is absent) from this frame on; the change
    // is not itself a report (add ControllerReport for that).
    FrameScript& Controller(uint32_t index, std::optional<ControllerState> state);

    std::vector<ScriptedEvent> events;
};

// Back to a fresh machine: no config file, empty queue, nothing captured, no failures,
// clock 16 ms per frame starting at 16, desktop 1920 x 1080, no controllers.
void Reset();

FrameScript& At(int frame);

// Clock reading of frame k = firstMs + k * stepMs, unless SetClockAt gives frame k its own.
void SetClock(int64_t firstMs, int64_t stepMs);
void SetClockAt(int frame, int64_t ms);
// A run that nobody quits ends with a quit message in this frame (default 100000), so a test
// can never hang.
void SetFrameLimit(int frames);
// Called at the start of every frame's pump, before its events.
void SetFrameHook(std::function<void(int frame)> hook);
// Called once a frame's pump has drained its queue: the input as that frame's steps see it.
void SetPumpDoneHook(std::function<void(int frame)> hook);

// The bytes of .\config.ini, and the file on disk they stand for (the headless program reads
// them from the file it is given; a test's stand for config.ini in the working folder).
void SetConfigFile(std::string bytes, std::filesystem::path onDisk = "config.ini");
void RemoveConfigFile();
void SetDesktopSize(int32_t width, int32_t height);
void SetController(uint32_t index, std::optional<ControllerState> state);

// Makes the occurrence-th call (1 = the first; 0 = every call) of the named operation fail
// with code, counting calls from now on. Names are the operation names of the platform headers ("RegisterRawDevices",
// "WriteConsoleText", "ReadSystemTimes", ...).
void FailOperation(const std::string& operation, Result code, int occurrence = 1);
// For backends: counts a call of an armed operation and returns the code it must fail with,
// if any. Allocates nothing, so frame benchmarks stay honest; with nothing armed (a benchmark's
// hundreds of calls a frame) it costs one test of a flag.
namespace detail {
extern bool failuresArmed;   // set by FailOperation, cleared by Reset
std::optional<Result> TakeArmedFailure(std::string_view operation);
} // namespace detail
inline std::optional<Result> TakeFailure(std::string_view operation)
{
    if (!detail::failuresArmed)
        return std::nullopt;
    return detail::TakeArmedFailure(operation);
}

// Process figures the system reports.
struct SystemFigures {
    uint64_t tickCountMs = 1000000;
    uint64_t systemIdle = 0, systemKernel = 0, systemUser = 0;
    uint64_t processKernel = 0, processUser = 0;
    uint32_t workingSetBytes = 52428800;
    uint64_t totalPhysicalMemory = 8ull << 30;
};
SystemFigures& System();

// What the program did.
struct MessageBoxRecord {
    std::u16string text;
    std::u16string caption;
};
std::u16string ConsoleText();
bool ConsoleOpened();
const std::vector<MessageBoxRecord>& MessageBoxes();
std::optional<MainWindowDesc> CreatedWindow();   // strings point at the program's literals
int ShowCommand();
int CursorHideCount();
std::optional<WindowRect> CursorClip();
std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> RegisteredDevices();   // usage page, usage, flags
int FrameIndex();   // the frame whose pump ran last (-1 before the first)

} // namespace headless
