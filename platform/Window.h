#pragma once
// Window system contract: one main window, its message queue, the cursor and message boxes.
// CreateMainWindow, DesktopRect and the queue's three calls are the session journal's
// (platform/Live.h). Their live:: functions and the rest are each backend's: Windows:
// platform/win32/Window.cpp. Linux: platform/linux/Window.cpp and Messages.cpp (SDL2). Tests:
// platform/headless/HeadlessWindow.cpp (events scripted per frame).
#include "platform/Result.h"
#include <cstdint>

struct WindowRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct MainWindowDesc {
    const char16_t* className;
    const char16_t* title;
    bool popup;                       // no frame at all; otherwise caption bar with a close button
    int32_t x, y, width, height;      // outer size
};

// What the window procedure is told about a message dispatched to the main window.
// FocusLost: the window no longer has the keyboard (Windows: WM_ACTIVATE with WA_INACTIVE, or
// WM_KILLFOCUS), so no release of what is down now will reach it.
// MenuKey: the keyboard asks for the window's menu (Windows: WM_SYSCOMMAND with SC_KEYMENU, sent
// for a lone tap of Alt or F10); its default processing is a modal menu loop.
// DeviceChange: a registered kind of device came or went (Windows: WM_INPUT_DEVICE_CHANGE, for
// the devices registered with RIDEV_DEVNOTIFY).
enum class WindowEventKind : uint8_t { Destroy, KeyDown, FocusLost, MenuKey, DeviceChange, Other };
struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Other;
    uint32_t virtualKey = 0;          // KeyDown: Windows virtual-key code
};

// The program's window procedure. Returns true when the platform's default processing should
// follow (DefWindowProcW), false when the message is fully handled.
using WindowProcedure = bool (*)(void* context, const WindowEvent& event);

// Registers the window class and creates the window (not examined: a failure leaves no window,
// and the device stage then fails).
void CreateMainWindow(const MainWindowDesc& desc, WindowProcedure procedure, void* context);
void ShowMainWindow(int showCommand);

// The desktop window's rectangle (right and bottom are the desktop size).
WindowRect DesktopRect();

void HideCursor();                          // ShowCursor(FALSE), once
void ConfineCursor(const WindowRect& rect); // ClipCursor

// Modal box owned by the main window, a single OK button; returns when the user closes it.
void ShowMessageBox(const char16_t* text, const char16_t* caption);

// The message queue, in the order PeekMessageW(any window, all messages, PM_REMOVE) gives it.
enum class MessageKind : uint8_t { Quit, RawInput, Other };
struct PlatformMessage {
    MessageKind kind = MessageKind::Other;
    int32_t exitCode = 0;                       // Quit: the code given to PostQuit
    alignas(8) unsigned char native[64] = {};   // the backend's own copy of the message
};

bool PeekNextMessage(PlatformMessage& message);
void TranslateAndDispatch(const PlatformMessage& message);  // ends in the window procedure
void PostQuit(int32_t exitCode);
