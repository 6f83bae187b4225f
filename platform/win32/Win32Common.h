#pragma once
// What the Win32 backend's files share: the one main window and the wide-string casts.
// On Windows wchar_t and char16_t are both UTF-16 code units, so the casts are free.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Win32 backend needs UTF-16 wchar_t");

namespace win32 {

// The main window, or null before it exists (or when creating it failed).
HWND MainWindow();

// Waits until the graphics driver has carried out every command the program gave it, releases
// included. For the very end of the program: the process ends by taking down every thread, and a
// driver thread still drawing or freeing then can leave the C heap corrupt for the exit code
// that runs after it. Does nothing when no device was made.
void FinishGraphicsWork();

// Raw input names Shift, Ctrl and Alt by their generic codes (VK_SHIFT, VK_CONTROL, VK_MENU),
// while the program's key tables and bindings use the sided ones (VK_LSHIFT ... VK_RMENU).
// The side is in the record: right Shift has its own make code (0x36), right Ctrl and Alt the
// E0 prefix (RI_KEY_E0). Every other key comes back unchanged.
USHORT SidedVirtualKey(USHORT virtualKey, USHORT makeCode, USHORT flags);

// The usual test: ntdll exports wine_get_version only under Wine.
bool RunningUnderWine();

// Under Wine, a key let go while a window manager's switcher holds the keyboard (Alt+Tab under
// openbox, the cycle ending back on the program) reaches the program neither as raw input nor as
// a key message nor as a focus change: Wine only brings its key state up to date when the
// keyboard comes back. A key that raw input reported down and the key state now shows up was let
// go: TakeLostKeyRelease gives its release as a message of the backend's own (the first such key,
// forgotten then), which ReadRawInput reads as the key-up report. On Windows every release comes
// as raw input, and nothing is looked at.
constexpr UINT kLostKeyRelease = WM_APP + 0x105;
bool TakeLostKeyRelease(MSG& message);

inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline wchar_t* Wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

} // namespace win32
