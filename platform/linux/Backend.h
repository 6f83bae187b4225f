#pragma once
// The Linux backend: platform/*.h on SDL2, OpenGL, glslang with SPIRV-Cross, FreeType with
// fontconfig, and /proc.
//
// Honours: every call of the boundary, with the result codes Windows gives; the main window,
// its messages in Windows' order and numbering (raw keyboard and mouse reports, key messages,
// focus); four controllers in XInput's slots through SDL's game-controller interface; the
// device's depth, blend, culling, viewport, write-discard mappings and draws on an OpenGL 3.3
// core context with clip control, into targets of its own that Present copies to the window;
// the three HLSL files, translated at start-up; the vertical sync of Present (the swap interval).
// Ignores: the geometry, hull, domain and compute stages (OpenGL 3.3 has none of them; the
// program only ever clears them); the swap chain's buffer count (no triple buffering: SDL's
// window is double-buffered), refresh rate, swap effect, scanline ordering and scaling; the stencil parts of
// the depth-stencil state and its reference value; the blend state's sample mask; scissor
// rectangles; the console window's position (the console is the terminal).
//
// Its state, which every file of the backend reads and writes, is the one record below.
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/linux/Messages.h"
#include <SDL.h>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>

struct FT_LibraryRec_;

namespace linux_backend {

struct ControllerSlot {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID instance = -1;
    ControllerState last;
};

struct BackendState {
    // Window.cpp
    int videoStarted = 0;   // 1 running, -1 could not start
    SDL_Window* mainWindow = nullptr;

    // Messages.cpp
    WindowProcedure programProcedure = nullptr;
    void* programContext = nullptr;
    std::deque<NativeMessage> queue;
    bool quitPosted = false;
    int32_t quitCode = 0;
    // Raw input on Windows reaches only the window that has the keyboard; X sends pointer motion
    // and SDL controller events to a window in the background too. Until a focus change says
    // otherwise the window counts as focused (a bare X server sends none).
    bool focused = true;

    // Input.cpp
    std::array<ControllerSlot, 4> controllers;

    // GlContext.cpp: the one OpenGL context, on the main window.
    SDL_GLContext glContext = nullptr;
    bool glContextFailed = false;
    int windowDepthBits = 0;   // of the window's own depth buffer
    // Context.cpp: the framebuffer Present reads the back buffer through.
    unsigned int presentSource = 0;

    // GlyphAtlas.cpp: FreeType, started on first use, once.
    bool freetypeTried = false;
    FT_LibraryRec_* freetype = nullptr;

    // System.cpp: the zero of the millisecond clock, taken when the process starts.
    std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();
};

extern BackendState state;

} // namespace linux_backend
