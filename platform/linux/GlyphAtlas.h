#pragma once
// Finding a font family with fontconfig and rasterising its Latin-1 glyphs with FreeType into a
// coverage atlas (CPU side), laid out and measured the way the Windows renderer's GDI atlas is:
// cells of advance plus padding, the line height of the font's Windows metrics.
#include "platform/portable/GlyphLayout.h"
#include <string>

namespace linux_backend {

using portable::Glyph;
using portable::GlyphAtlas;

// The font file for a family: the family itself, or a face fontconfig offers as its
// metric-compatible stand-in (Liberation Sans for "Arial"). An unrelated fallback face does
// not count: false then.
bool FindFontFile(const std::string& family, std::string& file, int& faceIndex);

// Loads fontconfig's configuration and font list (FcInit), the first family lookup's cost.
void WarmUpFontMatching();

// Rasterises the face's Latin-1 glyphs at the given em height in pixels.
bool BuildGlyphAtlas(const std::string& file, int faceIndex, int pixelSize, GlyphAtlas& atlas);

} // namespace linux_backend
