#pragma once
// GDI rasterisation of one font family at one pixel size into a coverage atlas (CPU side).
// The text renderer uploads the atlas once per size and draws glyphs as textured quads.
#include <array>
#include <cstdint>
#include <vector>

namespace win32 {

struct Glyph {
    uint16_t atlasX = 0, atlasY = 0;   // top-left of the glyph's cell in the atlas
    uint16_t cellWidth = 0;            // the cell: the advance plus padding on both sides
    int16_t advance = 0;               // how far the pen moves
    bool present = false;
};

struct GlyphAtlas {
    int pixelSize = 0;         // the em height asked for
    int lineHeight = 0;        // one line of text, internal leading included
    int padding = 0;           // blank pixels around each glyph, room for overhangs
    int cellHeight = 0;        // lineHeight + 2 * padding
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;            // width * height, row by row, 255 = fully covered
    std::array<Glyph, 256> glyphs;            // Latin-1: printable ASCII and 0xA0 to 0xFF
    const Glyph& Find(char16_t code) const;   // unknown characters fall back to '?'
};

// True when the system has a font of exactly this family (no substitution).
bool FontFamilyExists(const wchar_t* family);

// Rasterises the family's Latin-1 glyphs at the given em height in pixels. False when GDI fails.
bool BuildGlyphAtlas(const wchar_t* family, int pixelSize, GlyphAtlas& atlas);

} // namespace win32
