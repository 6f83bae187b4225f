#pragma once
// GDI rasterisation of one font family at one pixel size into a coverage atlas (CPU side).
// The text renderer uploads the atlas once per size and draws glyphs as textured quads.
#include "platform/portable/GlyphLayout.h"

namespace win32 {

using portable::Glyph;
using portable::GlyphAtlas;

// True when the system has a font of exactly this family (no substitution).
bool FontFamilyExists(const wchar_t* family);

// Rasterises the family's Latin-1 glyphs at the given em height in pixels. False when GDI fails.
bool BuildGlyphAtlas(const wchar_t* family, int pixelSize, GlyphAtlas& atlas);

} // namespace win32
