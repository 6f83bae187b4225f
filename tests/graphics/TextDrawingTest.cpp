// The text layer: the shared text buffer, its lines, and their draws.
#include "graphics/TextDrawing.h"
#include "tests/support/StartedGraphics.h"
#include <string>

namespace {

using TextDrawing = StartedGraphics;

TEST_F(TextDrawing, TextIsCutToTheBuffer)
{
    FormatTextBuffer(app->graphics.fonts, "FPS: %.2f (%i)", 59.5, 12);
    DrawText(app->graphics, 540, 400);
    FormatTextBuffer(app->graphics.fonts, "%s", std::string(100, 'x').c_str());
    DrawText(app->graphics, 0, 0);
    const auto& texts = headless::Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].ascii(), "FPS: 59.50 (12)");
    EXPECT_EQ(texts[0].family, u"Courier");
    EXPECT_EQ(texts[0].size, 10.0f);
    EXPECT_EQ(texts[0].x, 540.0f);
    EXPECT_EQ(texts[0].y, 400.0f);
    EXPECT_EQ(texts[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(texts[0].flags, 0u);
    EXPECT_EQ(texts[1].ascii(), std::string(63, 'x'));
}

// A line formats only when a figure changed, and otherwise puts its kept text back into the
// shared buffer, whatever another line wrote there in between.
TEST(TextLine, FormatsOnlyWhenAFigureChanged)
{
    FontSet fonts;
    TextLine line, other;
    auto show = [&](double figure, int count) {
        if (line.NeedsFormatting(fonts, figure, count)) {
            FormatTextBuffer(fonts, "%.3f (%d)", figure, count);
            line.Keep(fonts);
            return std::string("formatted ") + std::string(fonts.textBuffer, fonts.textBuffer + 63).c_str();
        }
        return std::string("kept ") + std::string(fonts.textBuffer, fonts.textBuffer + 63).c_str();
    };
    auto scribble = [&] {
        if (other.NeedsFormatting(fonts, 7))
            FormatTextBuffer(fonts, "scribble");
    };
    const struct {
        double figure;
        int count;
        const char* expected;
    } steps[] = {
        {1.5, 2, "formatted 1.500 (2)"}, {1.5, 2, "kept 1.500 (2)"},   {1.5, 3, "formatted 1.500 (3)"},
        {1.5004, 3, "formatted 1.500 (3)"}, {0.0, 3, "formatted 0.000 (3)"}, {-0.0, 3, "formatted -0.000 (3)"},
        {-0.0, 3, "kept -0.000 (3)"},
    };
    for (const auto& step : steps) {
        scribble();
        EXPECT_EQ(show(step.figure, step.count), step.expected) << step.figure << " " << step.count;
    }
}

} // namespace
