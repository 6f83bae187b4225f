#include "platform/portable/GlyphLayout.h"

namespace portable {

namespace {

constexpr int kAtlasWidth = 512;

bool InGlyphSet(int code) { return (code >= 0x20 && code <= 0x7E) || (code >= 0xA0 && code <= 0xFF); }

} // namespace

const Glyph& GlyphAtlas::Find(char16_t code) const
{
    if (code < glyphs.size() && glyphs[code].present)
        return glyphs[code];
    return glyphs[u'?'];
}

bool LayOutCells(GlyphAtlas& atlas, const std::function<std::optional<int>(int code)>& advanceOf)
{
    atlas.cellHeight = atlas.lineHeight + 2 * atlas.padding;
    int x = 0, y = 0;
    for (int code = 0; code < 256; ++code) {
        if (!InGlyphSet(code))
            continue;
        const std::optional<int> advance = advanceOf(code);
        if (!advance)
            continue;
        Glyph& glyph = atlas.glyphs[code];
        glyph.advance = static_cast<int16_t>(*advance);
        glyph.cellWidth = static_cast<uint16_t>(*advance + 2 * atlas.padding);
        if (x + glyph.cellWidth > kAtlasWidth) {
            x = 0;
            y += atlas.cellHeight;
        }
        glyph.atlasX = static_cast<uint16_t>(x);
        glyph.atlasY = static_cast<uint16_t>(y);
        glyph.present = true;
        x += glyph.cellWidth;
    }
    if (!atlas.glyphs[u'?'].present)
        return false;
    atlas.width = kAtlasWidth;
    atlas.height = y + atlas.cellHeight;
    return true;
}

} // namespace portable
