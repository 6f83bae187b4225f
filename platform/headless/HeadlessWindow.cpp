// Window contract (platform/Window.h) on the headless machine: the message queue a script fills,
// the window procedure it reaches, and the cursor and message boxes, recorded.
#include "platform/Window.h"
#include "platform/Live.h"
#include "platform/headless/HeadlessState.h"
#include <cstring>

using headless::ScriptedEvent;
using headless::detail::state;

// Plays the window system from a script: a frame is the run of PeekNextMessage calls up to the one
// that returns false. Queued events come out as messages, and TranslateAndDispatch takes window
// events on to the procedure stored here. A message holds its event's slot, so the queue must stay
// in place until the pass ends. Other calls leave their arguments in the shared state for the
// accessors at the end.
void live::CreateMainWindow(const MainWindowDesc& desc, WindowProcedure procedure, void* context)
{
    auto& s = state();
    s.window = desc;
    s.procedure = procedure;
    s.procedureContext = context;
}

void ShowMainWindow(int showCommand) { state().showCommand = showCommand; }

WindowRect live::DesktopRect() { return {0, 0, state().desktopWidth, state().desktopHeight}; }

void HideCursor() { ++state().cursorHides; }
void ConfineCursor(const WindowRect& rect) { state().clip = rect; }

void ShowMessageBox(const char16_t* text, const char16_t* caption)
{
    state().boxes.push_back({text, caption});
}

namespace {

// Runs on the first peek after a drained pass; the index starts at -1, so the first pass is frame
// 0. The hook comes before the lookup, so what it adds to this frame's script still plays in it.
void StartFramePump(headless::detail::State& s)
{
    s.pumpDrained = false;
    ++s.frame;
    if (s.frameHook)
        s.frameHook(s.frame);
    auto it = s.frames.find(s.frame);
    if (it != s.frames.end()) {
        // Goes behind what already waits, such as a quit posted between two passes.
        s.queue.insert(s.queue.end(), it->second.events.begin(), it->second.events.end());
        s.frames.erase(it);   // frames only go forward; a long scripted run keeps no history
    }
    // With a limit of 3, frames 0 to 2 get no quit from here; frame 3 and each later one do.
    if (s.frame >= s.frameLimit) {
        ScriptedEvent quit{ScriptedEvent::Kind::Quit, {}, 0, {}, 0, 0, std::nullopt};
        s.queue.push_back(quit);
    }
}

} // namespace

bool live::PeekNextMessage(PlatformMessage& message)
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
        case ScriptedEvent::Kind::RawInputWithoutBuffer:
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
    // Emptied before the hook runs, so an event the hook queues is kept for the next frame.
    s.queue.clear();
    s.queueHead = 0;
    s.pumpDrained = true;
    if (s.pumpDoneHook)
        s.pumpDoneHook(s.frame);
    return false;
}

namespace headless::detail {
// The pointer is into the queue's vector: do not keep it across a push or the end of the pass.
const ScriptedEvent* EventOf(const PlatformMessage& message)
{
    size_t slot;
    std::memcpy(&slot, message.native, sizeof slot);
    auto& s = state();
    return slot < s.queue.size() ? &s.queue[slot] : nullptr;
}
} // namespace headless::detail

void live::TranslateAndDispatch(const PlatformMessage& message)
{
    auto& s = state();
    const ScriptedEvent* event = headless::detail::EventOf(message);
    if (!event || event->kind != ScriptedEvent::Kind::WindowEvent || !s.procedure)
        return;
    // Copied because the procedure may call PostQuit, whose push can move the queue's storage and
    // leave event dangling.
    const WindowEvent windowEvent = event->window;
    s.procedure(s.procedureContext, windowEvent);   // default processing has nothing to do here
}

// Posted during a dispatch, the quit arrives in the same pass, after the events already waiting.
void live::PostQuit(int32_t exitCode)
{
    ScriptedEvent quit{ScriptedEvent::Kind::Quit, {}, 0, {}, exitCode, 0, std::nullopt};
    state().queue.push_back(quit);
}

namespace headless {
const std::vector<MessageBoxRecord>& MessageBoxes() { return state().boxes; }
std::optional<MainWindowDesc> CreatedWindow() { return state().window; }
int ShowCommand() { return state().showCommand; }
int CursorHideCount() { return state().cursorHides; }
std::optional<WindowRect> CursorClip() { return state().clip; }
int FrameIndex() { return state().frame; }
} // namespace headless
