// Scripted frames, the clock, the message queue and the window.
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessState.h"
#include <cstring>

namespace headless {
namespace detail {

State& state()
{
    static State instance;
    return instance;
}

int64_t ClockAt(int frame)
{
    const State& s = state();
    auto it = s.clockOverrides.upper_bound(frame);
    if (it != s.clockOverrides.begin()) {
        --it;   // the latest override at or before this frame sets the base
        return it->second + (frame - it->first) * s.clockStep;
    }
    return s.clockFirst + static_cast<int64_t>(frame < 0 ? 0 : frame) * s.clockStep;
}

} // namespace detail

using detail::state;

namespace {
ScriptedEvent RawEvent(const RawInputReport& report)
{
    ScriptedEvent e{ScriptedEvent::Kind::RawInput, report, 0, {}, 0, 0, std::nullopt};
    return e;
}
ScriptedEvent WindowMessageEvent(WindowEventKind kind, uint32_t key)
{
    ScriptedEvent e{ScriptedEvent::Kind::WindowEvent, {}, 0, {kind, key}, 0, 0, std::nullopt};
    return e;
}
} // namespace

FrameScript& FrameScript::RawKey(uint16_t virtualKey, uint32_t message)
{
    RawInputReport report;
    report.type = RawInputType::Keyboard;
    report.keyboard = {virtualKey, message};
    events.push_back(RawEvent(report));
    return *this;
}
FrameScript& FrameScript::KeyDown(uint16_t virtualKey) { return RawKey(virtualKey, 0x0100); }
FrameScript& FrameScript::KeyUp(uint16_t virtualKey) { return RawKey(virtualKey, 0x0101); }

FrameScript& FrameScript::Mouse(uint16_t buttonFlags, int32_t dx, int32_t dy, int16_t wheel)
{
    RawInputReport report;
    report.type = RawInputType::Mouse;
    report.mouse = {buttonFlags, static_cast<uint16_t>(wheel), dx, dy};
    if (wheel != 0)
        report.mouse.buttonFlags |= 0x0400;
    events.push_back(RawEvent(report));
    return *this;
}

FrameScript& FrameScript::ControllerReport()
{
    RawInputReport report;
    report.type = RawInputType::OtherDevice;
    events.push_back(RawEvent(report));
    return *this;
}

FrameScript& FrameScript::UnreadableRawInput(Result code)
{
    ScriptedEvent e{ScriptedEvent::Kind::UnreadableRawInput, {}, code, {}, 0, 0, std::nullopt};
    events.push_back(e);
    return *this;
}

FrameScript& FrameScript::WindowKeyDown(uint32_t virtualKey)
{
    events.push_back(WindowMessageEvent(WindowEventKind::KeyDown, virtualKey));
    return *this;
}
FrameScript& FrameScript::OtherWindowMessage()
{
    events.push_back(WindowMessageEvent(WindowEventKind::Other, 0));
    return *this;
}
FrameScript& FrameScript::DestroyWindow()
{
    events.push_back(WindowMessageEvent(WindowEventKind::Destroy, 0));
    return *this;
}
FrameScript& FrameScript::Quit(int32_t exitCode)
{
    ScriptedEvent e{ScriptedEvent::Kind::Quit, {}, 0, {}, exitCode, 0, std::nullopt};
    events.push_back(e);
    return *this;
}
FrameScript& FrameScript::Controller(uint32_t index, std::optional<ControllerState> controller)
{
    ScriptedEvent e{ScriptedEvent::Kind::Controller, {}, 0, {}, 0, index, controller};
    events.push_back(e);
    return *this;
}

void Reset() { state() = detail::State{}; }
FrameScript& At(int frame) { return state().frames[frame]; }
void SetClock(int64_t firstMs, int64_t stepMs)
{
    state().clockFirst = firstMs;
    state().clockStep = stepMs;
}
void SetClockAt(int frame, int64_t ms) { state().clockOverrides[frame] = ms; }
void SetFrameLimit(int frames) { state().frameLimit = frames; }
void SetFrameHook(std::function<void(int)> hook) { state().frameHook = std::move(hook); }
void SetDesktopSize(int32_t width, int32_t height)
{
    state().desktopWidth = width;
    state().desktopHeight = height;
}
void SetController(uint32_t index, std::optional<ControllerState> controller)
{
    if (index < 4)
        state().controllers[index] = controller;
}

void FailOperation(const std::string& operation, Result code, int occurrence)
{
    state().failures.insert_or_assign(operation, detail::Failure{code, occurrence});
}

std::optional<Result> TakeFailure(std::string_view operation)
{
    // Every platform call asks, hundreds of times a frame: an operation nobody armed costs
    // one look into a (usually empty) map.
    detail::State& s = state();
    if (s.failures.empty())
        return std::nullopt;
    auto it = s.failures.find(operation);
    if (it == s.failures.end())
        return std::nullopt;
    detail::Failure& failure = it->second;
    ++failure.calls;
    if (failure.occurrence == 0 || failure.occurrence == failure.calls)
        return failure.code;
    return std::nullopt;
}

const std::vector<MessageBoxRecord>& MessageBoxes() { return state().boxes; }
std::optional<MainWindowDesc> CreatedWindow() { return state().window; }
int ShowCommand() { return state().showCommand; }
int CursorHideCount() { return state().cursorHides; }
std::optional<WindowRect> CursorClip() { return state().clip; }
std::vector<std::pair<uint16_t, uint16_t>> RegisteredDevices() { return state().devices; }
int FrameIndex() { return state().frame; }

} // namespace headless

using headless::ScriptedEvent;
using headless::detail::state;

// ---- Window.h ----

void CreateMainWindow(const MainWindowDesc& desc, WindowProcedure procedure, void* context)
{
    auto& s = state();
    s.window = desc;
    s.procedure = procedure;
    s.procedureContext = context;
}

void ShowMainWindow(int showCommand) { state().showCommand = showCommand; }

WindowRect DesktopRect() { return {0, 0, state().desktopWidth, state().desktopHeight}; }

void HideCursor() { ++state().cursorHides; }
void ConfineCursor(const WindowRect& rect) { state().clip = rect; }

void ShowMessageBox(const char16_t* text, const char16_t* caption)
{
    state().boxes.push_back({text, caption});
}

namespace {

void StartFramePump(headless::detail::State& s)
{
    s.pumpDrained = false;
    ++s.frame;
    if (s.frameHook)
        s.frameHook(s.frame);
    auto it = s.frames.find(s.frame);
    if (it != s.frames.end())
        s.queue.insert(s.queue.end(), it->second.events.begin(), it->second.events.end());
    if (s.frame >= s.frameLimit) {
        ScriptedEvent quit{ScriptedEvent::Kind::Quit, {}, 0, {}, 0, 0, std::nullopt};
        s.queue.push_back(quit);
    }
}

} // namespace

bool PeekNextMessage(PlatformMessage& message)
{
    auto& s = state();
    if (s.pumpDrained)
        StartFramePump(s);
    while (s.queueHead < s.queue.size()) {
        const ScriptedEvent event = s.queue[s.queueHead++];
        if (event.kind == ScriptedEvent::Kind::Controller) {
            if (event.controllerIndex < 4)
                s.controllers[event.controllerIndex] = event.controller;
            continue;   // not a message: the device simply reads differently from now on
        }
        message = PlatformMessage{};
        switch (event.kind) {
        case ScriptedEvent::Kind::Quit:
            message.kind = MessageKind::Quit;
            message.exitCode = event.exitCode;
            break;
        case ScriptedEvent::Kind::RawInput:
        case ScriptedEvent::Kind::UnreadableRawInput:
            message.kind = MessageKind::RawInput;
            break;
        default:
            message.kind = MessageKind::Other;
            break;
        }
        // The backend keeps the event itself; the message carries its place in the queue.
        const size_t slot = s.queueHead - 1;
        std::memcpy(message.native, &slot, sizeof slot);
        return true;
    }
    s.queue.clear();
    s.queueHead = 0;
    s.pumpDrained = true;
    return false;
}

namespace headless::detail {
const ScriptedEvent* EventOf(const PlatformMessage& message)
{
    size_t slot;
    std::memcpy(&slot, message.native, sizeof slot);
    auto& s = state();
    return slot < s.queue.size() ? &s.queue[slot] : nullptr;
}
} // namespace headless::detail

void TranslateAndDispatch(const PlatformMessage& message)
{
    auto& s = state();
    const ScriptedEvent* event = headless::detail::EventOf(message);
    if (!event || event->kind != ScriptedEvent::Kind::WindowEvent || !s.procedure)
        return;
    const WindowEvent windowEvent = event->window;
    s.procedure(s.procedureContext, windowEvent);   // default processing has nothing to do here
}

void PostQuit(int32_t exitCode)
{
    ScriptedEvent quit{ScriptedEvent::Kind::Quit, {}, 0, {}, exitCode, 0, std::nullopt};
    state().queue.push_back(quit);
}

// ---- System.h: the clock ----

int64_t ElapsedClockMs() { return headless::detail::ClockAt(state().frame); }
