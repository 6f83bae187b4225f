#pragma once
// Finding a font family with fontconfig and rasterising its Latin-1 glyphs with FreeType into a
// coverage atlas (CPU side), laid out and measured the way the Windows renderer's GDI atlas is:
// cells of advance plus padding, the line height of the font's Windows metrics.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace linux_backend {

struct Glyph {
    uint16_t atlasX = 0, atlasY = 0;   // top-left of the glyph's cell in the atlas
    uint16_t cellWidth = 0;            // the advance plus padding on both sides
    int16_t advance = 0;               // how far the pen moves
    bool present = false;
};

struct GlyphAtlas {
    int pixelSize = 0;
    int lineHeight = 0;        // ascent plus descent
    int padding = 0;
    int cellHeight = 0;        // lineHeight + 2 * padding
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;            // width * height, row by row, 255 = fully covered
    std::array<Glyph, 256> glyphs;
    const Glyph& Find(char16_t code) const;   // unknown characters fall back to '?'
};

// The font file for a family: the family itself, or a face fontconfig offers as its
// metric-compatible stand-in (Liberation Sans for "Arial"). An unrelated fallback face does
// not count: false then.
bool FindFontFile(const std::string& family, std::string& file, int& faceIndex);

// Rasterises the face's Latin-1 glyphs at the given em height in pixels.
bool BuildGlyphAtlas(const std::string& file, int faceIndex, int pixelSize, GlyphAtlas& atlas);

} // namespace linux_backend
