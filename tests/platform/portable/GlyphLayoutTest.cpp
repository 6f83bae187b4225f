// The glyph atlas layout both text layers share: where each cell goes, and what is left out.
#include "platform/portable/GlyphLayout.h"
#include <gtest/gtest.h>

namespace {

portable::GlyphAtlas Atlas(int lineHeight, int padding)
{
    portable::GlyphAtlas atlas;
    atlas.pixelSize = 10;
    atlas.lineHeight = lineHeight;
    atlas.padding = padding;
    return atlas;
}

TEST(GlyphLayout, CellsFillRowsLeftToRightAndWrapWhenTheNextDoesNotFit)
{
    // Every character 10 wide: cells of 10 + 2 × 3 = 16, 32 to the 512-wide row.
    portable::GlyphAtlas atlas = Atlas(12, 3);
    ASSERT_TRUE(portable::LayOutCells(atlas, [](int) { return std::optional<int>(10); }));
    EXPECT_EQ(atlas.cellHeight, 18);
    EXPECT_EQ(atlas.width, 512);
    const portable::Glyph& space = atlas.glyphs[0x20];   // the set's first character
    EXPECT_TRUE(space.present);
    EXPECT_EQ(space.atlasX, 0);
    EXPECT_EQ(space.atlasY, 0);
    EXPECT_EQ(space.cellWidth, 16);
    EXPECT_EQ(space.advance, 10);
    // 0x20 + 32 = 0x40 is the first cell of the second row.
    EXPECT_EQ(atlas.glyphs[0x3F].atlasX, 31 * 16);
    EXPECT_EQ(atlas.glyphs[0x40].atlasX, 0);
    EXPECT_EQ(atlas.glyphs[0x40].atlasY, 18);
    // Control characters and 0x7F … 0x9F are not in the set; 0xA0 follows 0x7E directly.
    EXPECT_FALSE(atlas.glyphs[0x1F].present);
    EXPECT_FALSE(atlas.glyphs[0x7F].present);
    EXPECT_FALSE(atlas.glyphs[0x9F].present);
    const int cells = (0x7E - 0x20 + 1) + (0xFF - 0xA0 + 1);   // 191
    EXPECT_EQ(atlas.height, ((cells + 31) / 32) * 18);
    EXPECT_EQ(&atlas.Find(u'A'), &atlas.glyphs[u'A']);
}

TEST(GlyphLayout, CharactersWithoutAnAdvanceAreLeftOutAndFallBackToTheQuestionMark)
{
    portable::GlyphAtlas atlas = Atlas(12, 3);
    ASSERT_TRUE(portable::LayOutCells(atlas, [](int code) {
        return code == 'B' ? std::nullopt : std::optional<int>(code == 'W' ? 20 : 8);
    }));
    EXPECT_FALSE(atlas.glyphs['B'].present);
    EXPECT_EQ(&atlas.Find(u'B'), &atlas.glyphs[u'?']);
    EXPECT_EQ(&atlas.Find(u'\u20AC'), &atlas.glyphs[u'?']) << "outside Latin-1";
    EXPECT_EQ(atlas.glyphs['C'].atlasX, atlas.glyphs['A'].atlasX + 14) << "no cell kept for B";
    EXPECT_EQ(atlas.glyphs['W'].cellWidth, 26);

    portable::GlyphAtlas withoutFallback = Atlas(12, 3);
    EXPECT_FALSE(portable::LayOutCells(withoutFallback, [](int code) {
        return code == '?' ? std::nullopt : std::optional<int>(8);
    })) << "every unknown character needs the question mark";
}

} // namespace
