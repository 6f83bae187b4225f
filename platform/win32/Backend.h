#pragma once
// The Windows backend: platform/*.h on Win32, Direct3D 11 with DXGI and the HLSL compiler, raw
// input, XInput 9.1.0, the console, the INI calls and FormatMessageW.
//
// Honours: the whole boundary, each call as the Windows call it is shaped after (enumerators and
// descriptions are Direct3D's own numbers and fields, so a translation is a cast); text through
// our own renderer (glyphs rasterised with GDI into an atlas), which restores the pipeline state
// the text contract keeps.
// Ignores: the flags of DrawString (left- and top-aligned text only, the program's only use).
// Adds: FinishGraphicsWork, which waits for the driver before the process ends.
//
// Its state, which the window procedure and the device's last wait read, is the one record below.
#include "platform/Window.h"
#include "platform/win32/RawMouse.h"
#include "platform/win32/Win32Common.h"
#include <bitset>

struct ID3D11Device;

namespace win32 {

struct BackendState {
    // Window.cpp: the main window and the program's procedure that its messages go to.
    HWND mainWindow = nullptr;
    WindowProcedure programProcedure = nullptr;
    void* programContext = nullptr;

    // Input.cpp: where the last absolute mouse record put the pointer, and the keys raw input
    // reported down and not up since (sided codes).
    AbsolutePointer absolutePointer;
    std::bitset<256> keysDown;

    // Graphics.cpp: the device the program made, held once more so that FinishGraphicsWork can
    // still reach it after the program has let go of its own references.
    ID3D11Device* deviceAtExit = nullptr;
};

extern BackendState state;

} // namespace win32
