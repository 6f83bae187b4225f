#pragma once
// The window's icon as 8-bit RGBA rows, top row first (WindowIcon.cpp is generated at build time).

namespace linux_backend {

constexpr int kWindowIconSize = 64;
extern const unsigned char kWindowIconRgba[kWindowIconSize * kWindowIconSize * 4];

} // namespace linux_backend
