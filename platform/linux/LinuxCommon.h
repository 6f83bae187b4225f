#pragma once
// What the Linux backend's files share: SDL started on demand, the one main window, UTF-16 to
// UTF-8, and the Windows result codes the backend answers with.
#include "platform/Result.h"
#include <SDL.h>
#include <string>

namespace linux_backend {

// SDL's video (and with it the event queue) and game-controller parts, started once. False when
// no video driver could start; the reason is on standard error.
bool EnsureVideo();

// The main window, or null before it exists (or when creating it failed).
SDL_Window* MainWindow();

std::string Utf8(const char16_t* text);
std::string Utf8(const char16_t* text, size_t length);

// ".\Shaders\main.hlsl" names the same file as "./Shaders/main.hlsl".
std::string LocalPath(const char16_t* windowsPath);

// Result codes with the numbers Windows gives them, so the program's texts and tests agree (and
// E_INVALIDARG, in platform/Result.h).
constexpr Result kFail = static_cast<Result>(0x80004005u);           // E_FAIL
constexpr Result kOutOfMemory = static_cast<Result>(0x8007000Eu);     // E_OUTOFMEMORY
constexpr Result kInvalidCall = static_cast<Result>(0x887A0001u);     // DXGI_ERROR_INVALID_CALL
constexpr Result kNotFound = static_cast<Result>(0x887A0002u);        // DXGI_ERROR_NOT_FOUND
constexpr Result kMoreData = static_cast<Result>(0x887A0003u);        // DXGI_ERROR_MORE_DATA
constexpr Result kUnsupported = static_cast<Result>(0x887A0004u);     // DXGI_ERROR_UNSUPPORTED

} // namespace linux_backend
