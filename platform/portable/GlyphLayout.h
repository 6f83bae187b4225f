#pragma once
// The glyph atlas both text layers build: Latin-1 glyphs in cells of their advance plus padding
// on each side, packed left to right in rows of a fixed width, a new row when the next cell does
// not fit. Each layer measures and rasterises with its own system (GDI, FreeType); the layout,
// and so where a glyph's coverage sits, is this one.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace portable {

struct Glyph {
    uint16_t atlasX = 0, atlasY = 0;   // top-left of the glyph's cell in the atlas
    uint16_t cellWidth = 0;            // the cell: the advance plus padding on both sides
    int16_t advance = 0;               // how far the pen moves
    bool present = false;
};

struct GlyphAtlas {
    int pixelSize = 0;         // the em height asked for
    int lineHeight = 0;        // one line of text
    int padding = 0;           // blank pixels around each glyph, room for overhangs
    int cellHeight = 0;        // lineHeight + 2 * padding
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;            // width * height, row by row, 255 = fully covered
    std::array<Glyph, 256> glyphs;            // Latin-1: printable ASCII and 0xA0 to 0xFF
    const Glyph& Find(char16_t code) const;   // unknown characters fall back to '?'
};

// Lays the cells out: `advanceOf(code)` is the pen advance of each character of the set, or
// nothing when the font cannot give it (that character is left out). Sets every glyph, the
// atlas's width and height; false when '?', the fallback of every unknown character, is missing.
// The atlas's pixel size, line height and padding must be set first.
bool LayOutCells(GlyphAtlas& atlas, const std::function<std::optional<int>(int code)>& advanceOf);

} // namespace portable
