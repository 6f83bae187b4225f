// SDL events in, Windows-shaped messages out: PeekNextMessage, TranslateAndDispatch, PostQuit.
// Implements the message-queue half of platform/Window.h.
#include "platform/linux/Messages.h"
#include "platform/Live.h"
#include "platform/linux/Backend.h"
#include "platform/linux/Controllers.h"
#include "platform/linux/LinuxCommon.h"
#include "platform/linux/VirtualKeys.h"
#include <cstring>

namespace linux_backend {

namespace {

constexpr uint32_t kKeyDown = 0x0100, kKeyUp = 0x0101, kSystemKeyDown = 0x0104, kSystemKeyUp = 0x0105;
constexpr uint16_t kF10 = 0x79;

static_assert(sizeof(NativeMessage) <= sizeof(PlatformMessage::native), "a message must fit the record");

bool IsAlt(uint16_t key) { return key == 0xA4 || key == 0xA5; }

void PushRaw(const RawInputReport& report)
{
    NativeMessage message;
    message.what = NativeMessage::What::RawInput;
    message.report = report;
    state.queue.push_back(message);
}

void PushMouse(uint16_t buttonFlags, uint16_t buttonData, int32_t x, int32_t y)
{
    RawInputReport report;
    report.type = RawInputType::Mouse;
    report.mouse.buttonFlags = buttonFlags;
    report.mouse.buttonData = buttonData;
    report.mouse.lastX = x;
    report.mouse.lastY = y;
    PushRaw(report);
}

// Windows sends a key as a system key (WM_SYSKEYDOWN / WM_SYSKEYUP) while Alt is held without
// Ctrl, for Alt itself, and for F10; raw input reports the same message value.
void TranslateKey(const SDL_KeyboardEvent& key)
{
    // The event's modifiers are those after the key itself went down (or up).
    const uint16_t virtualKey = VirtualKeyOf(key.keysym.scancode, (key.keysym.mod & KMOD_NUM) != 0);
    if (virtualKey == 0)
        return;
    const bool down = key.type == SDL_KEYDOWN;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0 || IsAlt(virtualKey);
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    const bool system = (alt && !ctrl) || virtualKey == kF10;

    RawInputReport report;
    report.type = RawInputType::Keyboard;
    report.keyboard.virtualKey = virtualKey;
    report.keyboard.message = down ? (system ? kSystemKeyDown : kKeyDown) : (system ? kSystemKeyUp : kKeyUp);
    PushRaw(report);

    NativeMessage message;
    message.what = down ? (system ? NativeMessage::What::SystemKeyDown : NativeMessage::What::KeyDown)
                        : (system ? NativeMessage::What::SystemKeyUp : NativeMessage::What::KeyUp);
    message.windowKey = WindowMessageKey(virtualKey);
    state.queue.push_back(message);
}

// Raw input's button flags: down and up of left, right, middle, then the two side buttons.
uint16_t ButtonFlag(uint8_t button, bool down)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return down ? 0x0001 : 0x0002;
    case SDL_BUTTON_RIGHT: return down ? 0x0004 : 0x0008;
    case SDL_BUTTON_MIDDLE: return down ? 0x0010 : 0x0020;
    case SDL_BUTTON_X1: return down ? 0x0040 : 0x0080;
    case SDL_BUTTON_X2: return down ? 0x0100 : 0x0200;
    default: return 0;
    }
}

// One notch is 120 units, positive away from the user (vertical) and to the right (horizontal).
uint16_t WheelData(int32_t notches) { return static_cast<uint16_t>(static_cast<int16_t>(notches * 120)); }

} // namespace

void SetWindowProcedure(WindowProcedure procedure, void* context)
{
    state.programProcedure = procedure;
    state.programContext = context;
}

void TranslateEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        break;
    case SDL_MOUSEMOTION:
        if (state.focused)
            PushMouse(0, 0, event.motion.xrel, event.motion.yrel);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (!state.focused)
            break;
        if (const uint16_t flag = ButtonFlag(event.button.button, event.type == SDL_MOUSEBUTTONDOWN))
            PushMouse(flag, 0, 0, 0);
        break;
    case SDL_MOUSEWHEEL: {
        if (!state.focused)
            break;
        const int32_t sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        if (event.wheel.y != 0)
            PushMouse(0x0400, WheelData(sign * event.wheel.y), 0, 0);
        if (event.wheel.x != 0)
            PushMouse(0x0800, WheelData(sign * event.wheel.x), 0, 0);
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            NativeMessage message;
            message.what = NativeMessage::What::Close;
            state.queue.push_back(message);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            state.focused = false;
            NativeMessage message;
            message.what = NativeMessage::What::FocusLost;
            state.queue.push_back(message);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            state.focused = true;
        }
        break;
    case SDL_QUIT: {
        // A signal from the terminal (Ctrl+C) closes the window like its close button.
        NativeMessage message;
        message.what = NativeMessage::What::Close;
        state.queue.push_back(message);
        break;
    }
    default:
        // Plugging and unplugging still fill and free the slots in the background.
        if (HandleControllerEvent(event) && state.focused) {
            RawInputReport report;
            report.type = RawInputType::OtherDevice;
            PushRaw(report);
        }
        break;
    }
}

const NativeMessage& NativeOf(const PlatformMessage& message)
{
    return *reinterpret_cast<const NativeMessage*>(message.native);
}

} // namespace linux_backend

using linux_backend::NativeMessage;

bool live::PeekNextMessage(PlatformMessage& message)
{
    SDL_Event event;
    while (linux_backend::state.queue.empty() && SDL_WasInit(SDL_INIT_VIDEO) && SDL_PollEvent(&event))
        linux_backend::TranslateEvent(event);
    message = PlatformMessage{};
    if (!linux_backend::state.queue.empty()) {
        const NativeMessage native = linux_backend::state.queue.front();
        linux_backend::state.queue.pop_front();
        message.kind = native.what == NativeMessage::What::RawInput ? MessageKind::RawInput : MessageKind::Other;
        std::memcpy(message.native, &native, sizeof native);
        return true;
    }
    // As on Windows, the quit message comes once nothing else is waiting.
    if (linux_backend::state.quitPosted) {
        linux_backend::state.quitPosted = false;
        message.kind = MessageKind::Quit;
        message.exitCode = linux_backend::state.quitCode;
        return true;
    }
    return false;
}

void live::TranslateAndDispatch(const PlatformMessage& message)
{
    const WindowProcedure& programProcedure = linux_backend::state.programProcedure;
    void* const& programContext = linux_backend::state.programContext;
    if (!programProcedure)
        return;
    const NativeMessage& native = linux_backend::NativeOf(message);
    WindowEvent event;
    switch (native.what) {
    case NativeMessage::What::KeyDown:
        event.kind = WindowEventKind::KeyDown;
        event.virtualKey = native.windowKey;
        programProcedure(programContext, event);
        break;
    case NativeMessage::What::FocusLost:
        event.kind = WindowEventKind::FocusLost;
        programProcedure(programContext, event);
        break;
    case NativeMessage::What::Close:
        // Windows' default answer to a close request destroys the window; here it is hidden, so
        // the device's surface lives until the device is released.
        if (programProcedure(programContext, event)) {
            if (SDL_Window* window = linux_backend::MainWindow())
                SDL_HideWindow(window);
            event.kind = WindowEventKind::Destroy;
            programProcedure(programContext, event);
        }
        break;
    default:
        programProcedure(programContext, event);
        break;
    }
}

void live::PostQuit(int32_t exitCode)
{
    linux_backend::state.quitPosted = true;
    linux_backend::state.quitCode = exitCode;
}
