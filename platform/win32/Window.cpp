// Window system: the main window and its procedure, the message queue, cursor, message boxes.
// Implements platform/Window.h with RegisterClassExW / CreateWindowExW / PeekMessageW.
#include "platform/Window.h"
#include "platform/Live.h"
#include "platform/win32/Backend.h"
#include "platform/win32/Win32Common.h"
#include <cstring>

win32::BackendState win32::state;
using win32::state;

namespace {

// The platform's messages become the few events the program's procedure knows; everything the
// program leaves alone (including WM_CLOSE, which leads to WM_DESTROY) gets default processing.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (state.programProcedure) {
        WindowEvent event;
        if (message == WM_DESTROY) {
            event.kind = WindowEventKind::Destroy;
        } else if (message == WM_KEYDOWN) {
            event.kind = WindowEventKind::KeyDown;
            event.virtualKey = static_cast<uint32_t>(wParam);
        } else if ((message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) || message == WM_KILLFOCUS) {
            event.kind = WindowEventKind::FocusLost;
            // Raw input stops with the focus while the pointer goes on elsewhere: the first
            // absolute record on return would count the whole way since as one move of the camera.
            state.absolutePointer.Forget();
        } else if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) {
            event.kind = WindowEventKind::MenuKey;
        } else if (message == WM_INPUT_DEVICE_CHANGE) {
            event.kind = WindowEventKind::DeviceChange;
        }
        if (!state.programProcedure(state.programContext, event))
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

static_assert(sizeof(MSG) <= sizeof(PlatformMessage::native), "a MSG must fit the message record");

} // namespace

HWND win32::MainWindow() { return state.mainWindow; }

void live::CreateMainWindow(const MainWindowDesc& desc, WindowProcedure procedure, void* context)
{
    // Stored before the window is made: CreateWindowExW calls MainWindowProc before it returns,
    // while state.mainWindow is not yet set.
    state.programProcedure = procedure;
    state.programContext = context;
    HINSTANCE instance = GetModuleHandleW(nullptr);

    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // After a successful registration the class owns the brush and the system frees it.
    windowClass.hbrBackground = CreateSolidBrush(RGB(0, 0, 0));
    windowClass.lpszClassName = win32::Wide(desc.className);
    RegisterClassExW(&windowClass);   // not examined: a failure shows up as a missing window

    const DWORD style = WS_VISIBLE | WS_SYSMENU | (desc.popup ? WS_POPUP : 0);
    state.mainWindow = CreateWindowExW(0, win32::Wide(desc.className), win32::Wide(desc.title), style, desc.x, desc.y,
                                 desc.width, desc.height, nullptr, nullptr, instance, nullptr);
}

void ShowMainWindow(int showCommand) { ShowWindow(state.mainWindow, showCommand); }

WindowRect live::DesktopRect()
{
    RECT rect = {};
    GetWindowRect(GetDesktopWindow(), &rect);
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// ShowCursor keeps a count and each call here lowers it by one; the pointer is hidden while the
// count is below zero.
void HideCursor() { ShowCursor(FALSE); }

void ConfineCursor(const WindowRect& rect)
{
    const RECT clip = {rect.left, rect.top, rect.right, rect.bottom};
    ClipCursor(&clip);
}

void ShowMessageBox(const char16_t* text, const char16_t* caption)
{
    MessageBoxW(state.mainWindow, win32::Wide(text), win32::Wide(caption), MB_OK);
}

bool live::PeekNextMessage(PlatformMessage& message)
{
    MSG msg;
    // The queue goes first: the lost-key check runs only when nothing is waiting, so a real key-up
    // still queued is taken before one is made up.
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) && !win32::TakeLostKeyRelease(msg))
        return false;
    // Clears a kind or exit code left from the caller's previous message.
    message = PlatformMessage{};
    if (msg.message == WM_QUIT) {
        message.kind = MessageKind::Quit;
        message.exitCode = static_cast<int32_t>(msg.wParam);
    } else if (msg.message == WM_INPUT || msg.message == win32::kLostKeyRelease) {
        message.kind = MessageKind::RawInput;
    }
    std::memcpy(message.native, &msg, sizeof msg);
    return true;
}

void live::TranslateAndDispatch(const PlatformMessage& message)
{
    MSG msg;
    std::memcpy(&msg, message.native, sizeof msg);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

// The code comes back through PeekNextMessage as a Quit message once the other posted messages are
// drained.
void live::PostQuit(int32_t exitCode) { PostQuitMessage(exitCode); }
