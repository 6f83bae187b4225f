#pragma once
// The render target as the device holds it before the present: 8-bit RGBA, rows in the device's
// own order. Empty when it cannot be read.
#include "graphics/GraphicsState.h"
#include <cstdint>
#include <vector>

struct Picture {
    uint32_t width = 0, height = 0;
    bool bottomUp = false;   // the first row is the bottom one
    std::vector<uint8_t> rgba;
};

// bench/device/ReadBackD3d.cpp (Direct3D 11) or ReadBackGl.cpp (OpenGL).
Picture ReadRenderTarget(const GraphicsDevice& device);
