// The main window with SDL2: creation, showing, the desktop size, the cursor and message boxes.
// Implements platform/Window.h (the message queue is in Messages.cpp).
#include "platform/Window.h"
#include "platform/Live.h"
#include "platform/linux/Backend.h"
#include "platform/linux/LinuxCommon.h"
#include "platform/linux/Messages.h"
#include "platform/linux/WindowIcon.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace linux_backend {

bool EnsureVideo()
{
    int& started = state.videoStarted;
    if (started != 0)
        return started > 0;
    started = -1;
    // The window's close button is the program's business (it ends through the window procedure);
    // SDL's own signal handlers stay, so Ctrl+C in the terminal ends the game the same way.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL keeps the controllers' state current in the background too, as XInput does, so the
    // first report after the focus returns reads it as it is; the message queue drops the
    // reports themselves while the window is in the background, as raw input does on Windows.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The window's class (X11) and application id (Wayland) name the desktop entry,
    // glimmerfen.desktop, so that a dock groups the window with its launcher; SDL would take the
    // executable's name, glimmerfen-native. SDL reads them from the environment when the video
    // starts; a player's own setting stays.
    setenv("SDL_VIDEO_X11_WMCLASS", "glimmerfen", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "glimmerfen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Glimmerfen: no window system: %s\n", SDL_GetError());
        return false;
    }
    // Without a display SDL quietly picks a driver that shows nothing; a player would see a game
    // that runs invisibly, so that counts as having no window system.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((!asked || !*asked) && driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) {
        std::fprintf(stderr, "Glimmerfen: no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?)\n");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "Glimmerfen: no game controllers: %s\n", SDL_GetError());
    started = 1;
    return true;
}

SDL_Window* MainWindow() { return state.mainWindow; }

} // namespace linux_backend

using linux_backend::state;

void live::CreateMainWindow(const MainWindowDesc& desc, WindowProcedure procedure, void* context)
{
    linux_backend::SetWindowProcedure(procedure, context);
    if (!linux_backend::EnsureVideo())
        return;
    // With a 32-bit depth buffer the window can be the back buffer itself (see
    // WindowTakesBackBuffer); a display without one gets a window without depth, and the device
    // draws into targets of its own.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (desc.popup)
        flags |= SDL_WINDOW_BORDERLESS;
    const std::string title = linux_backend::Utf8(desc.title);
    for (int depthBits : {32, 0}) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
        state.mainWindow = SDL_CreateWindow(title.c_str(), desc.x, desc.y, desc.width > 0 ? desc.width : 1,
                                            desc.height > 0 ? desc.height : 1, flags);
        if (state.mainWindow)
            break;
    }
    if (!state.mainWindow) {
        std::fprintf(stderr, "Glimmerfen: the window could not be created: %s\n", SDL_GetError());
        return;
    }
    using linux_backend::kWindowIconRgba, linux_backend::kWindowIconSize;
    // SDL copies the pixels into the window's icon property; the surface only lends them.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(kWindowIconRgba),
                                                           kWindowIconSize, kWindowIconSize, 32,
                                                           kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
        SDL_SetWindowIcon(state.mainWindow, icon);
        SDL_FreeSurface(icon);
    }
}

void ShowMainWindow(int showCommand)
{
    if (!state.mainWindow)
        return;
    // The show commands of Windows that the program may pass: hide, minimise, maximise, show.
    switch (showCommand) {
    case 0: SDL_HideWindow(state.mainWindow); break;
    case 2: case 6: case 7: case 11: SDL_MinimizeWindow(state.mainWindow); break;
    case 3: SDL_MaximizeWindow(state.mainWindow); break;
    default: SDL_ShowWindow(state.mainWindow); SDL_RaiseWindow(state.mainWindow); break;
    }
}

WindowRect live::DesktopRect()
{
    SDL_DisplayMode mode{};
    if (!linux_backend::EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return {};
    return {0, 0, mode.w, mode.h};
}

void HideCursor() { SDL_ShowCursor(SDL_DISABLE); }

void ConfineCursor(const WindowRect&)
{
    // Relative mode keeps the pointer inside the window and, unlike a confined cursor that stops
    // at the edge, keeps reporting motion: what raw input gives on Windows.
    if (state.mainWindow)
        SDL_SetRelativeMouseMode(SDL_TRUE);
}

void ShowMessageBox(const char16_t* text, const char16_t* caption)
{
    const std::string message = linux_backend::Utf8(text), title = linux_backend::Utf8(caption);
    // Also on standard error: the box may not be seen (no display), and a terminal keeps it.
    std::fprintf(stderr, "%s: %s\n\n", title.c_str(), message.c_str());
    std::fflush(stderr);
    // A pointer held by the game could not reach the OK button.
    if (SDL_GetRelativeMouseMode())
        SDL_SetRelativeMouseMode(SDL_FALSE);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), state.mainWindow) != 0)
        std::fprintf(stderr, "Glimmerfen: the message box could not be shown: %s\n", SDL_GetError());
}
