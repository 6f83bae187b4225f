#pragma once
// The text layer of the overlays. Text is drawn by the platform's text renderer, apart from the
// primitives of Drawing.h and their shared buffers.
#include "graphics/GraphicsState.h"
#include <cstdint>

// Text: the shared text buffer, formatted printf-style (cut to 63 characters), then drawn with
// the "Courier" font, 10 pixels, opaque white, its top-left corner at window pixel (x, y).
void FormatTextBuffer(FontSet& fonts, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// Adds text to the end of what the shared buffer holds, cut like FormatTextBuffer's.
void AppendTextBuffer(FontSet& fonts, const char* text);
void DrawText(GraphicsState& graphics, float x, float y);
// A text of any length in "Courier" at size pixels and colour 0xAABBGGRR, its top-left corner at
// window pixel (x, y); the shared text buffer is left alone.
void DrawTextString(GraphicsState& graphics, const char16_t* text, float size, float x, float y, uint32_t color);
// The text renderer may leave its own vertex buffer and program bound: binds the shared vertex
// buffer and the "plain" program again, which is what every pass after text draws with.
void RebindAfterText(GraphicsState& graphics);

// One place's text with the figures it was last formatted from. Most frames show the same
// totals and memory figures as the frame before, and printf's float formatting is most of the
// processor time a frame's texts take, so such a frame copies the kept text instead (see
// DrawTextLine). Figures compare by their bits (−0 prints unlike 0). One line per place: its
// format is fixed.
class TextLine {
public:
    // False when the figures are the kept ones: the kept text is then in the shared buffer.
    bool NeedsFormatting(FontSet& fonts, double first, double second = 0);
    void Keep(const FontSet& fonts);

private:
    double first_ = 0, second_ = 0;
    bool kept_ = false;
    char16_t text_[kTextBufferLength] = {};
};

// Draws one text place like DrawText; `format` (a FormatTextBuffer call of those figures) runs
// only when the figures differ from the ones the line kept.
template <typename Format>
void DrawTextLine(GraphicsState& graphics, TextLine& line, float x, float y, double first, double second,
                  Format format)
{
    if (line.NeedsFormatting(graphics.fonts, first, second)) {
        format();
        line.Keep(graphics.fonts);
    }
    DrawText(graphics, x, y);
}
