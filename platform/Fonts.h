#pragma once
// Text contract: a font factory, one font per system family, and one call that draws a string.
// Windows: platform/win32/Fonts.cpp, our own renderer (glyphs rasterised once with GDI into an
// atlas, drawn as textured quads). Linux: platform/linux/Fonts.cpp, the same with FreeType and
// fontconfig on OpenGL. The two share the factory, the atlases by size and the quads
// (platform/portable/TextRenderer.h). Tests: platform/headless/HeadlessFonts.cpp records every
// string.
#include "platform/Graphics.h"
#include "platform/Result.h"
#include <cstdint>

namespace gfx {

struct FontFactory;
struct Font;

constexpr uint32_t kFontLibraryVersion = 0x110F;

// Fails when the version is not the one this renderer implements.
Result CreateFontFactory(uint32_t version, FontFactory** out);
// Fails when the system has no font of that family (no silent substitution).
Result CreateFontWrapper(FontFactory* factory, Device* device, const char16_t* family, Font** out);

// Draws text (zero-terminated UTF-16) with its top-left corner at pixel (x, y) of the window,
// size in pixels, colour 0xAABBGGRR. Flags 0: left- and top-aligned. The depth, blend and
// rasterizer states, the viewport, the render targets, the index buffer and constant-buffer
// bindings are left as they were; the vertex buffer binding, input layout, topology, shader stages
// and pixel-stage resources and samplers may be changed, and the caller binds again what it draws
// with next (the backend saves nothing of them).
void DrawString(Font* font, Context* context, const char16_t* text, float size, float x, float y,
                uint32_t color, uint32_t flags);

void Release(FontFactory*);
void Release(Font*);

} // namespace gfx
