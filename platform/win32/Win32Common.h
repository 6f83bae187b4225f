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

inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline wchar_t* Wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

} // namespace win32
