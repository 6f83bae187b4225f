// The text layer of the overlays: the shared text buffer, formatted and drawn in "Courier", and the
// rebinding every pass after text needs.
#include "graphics/TextDrawing.h"
#include "graphics/Buffers.h"
#include "graphics/Shaders.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

void FormatTextBuffer(FontSet& fonts, const char* format, ...)
{
    char narrow[kTextBufferLength];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(narrow, sizeof narrow, format, args);
    va_end(args);
    if (written < 0)
        narrow[0] = 0;
    char16_t* out = fonts.textBuffer;
    size_t i = 0;
    for (; narrow[i] && i + 1 < kTextBufferLength; ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(narrow[i]));
    out[i] = 0;
}

void AppendTextBuffer(FontSet& fonts, const char* text)
{
    char16_t* out = fonts.textBuffer;
    size_t i = 0;
    while (i + 1 < kTextBufferLength && out[i])
        ++i;
    for (; *text && i + 1 < kTextBufferLength; ++i, ++text)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(*text));
    out[i] = 0;
}

bool TextLine::NeedsFormatting(FontSet& fonts, double first, double second)
{
    if (!kept_ || std::memcmp(&first, &first_, sizeof first) != 0 || std::memcmp(&second, &second_, sizeof second) != 0) {
        first_ = first;
        second_ = second;
        kept_ = false;
        return true;
    }
    std::memcpy(fonts.textBuffer, text_, sizeof text_);
    return false;
}

void TextLine::Keep(const FontSet& fonts)
{
    std::memcpy(text_, fonts.textBuffer, sizeof text_);
    kept_ = true;
}

void DrawText(GraphicsState& g, float x, float y)
{
    if (!g.fonts.courierFont)
        return;
    gfx::DrawString(g.fonts.courierFont, g.device.context, g.fonts.textBuffer, 10.0f, x, y, 0xFFFFFFFFu, 0);
    g.device.shadow.ForgetBindings();
}

void DrawTextString(GraphicsState& g, const char16_t* text, float size, float x, float y, uint32_t color)
{
    if (!g.fonts.courierFont)
        return;
    gfx::DrawString(g.fonts.courierFont, g.device.context, text, size, x, y, color, 0);
    g.device.shadow.ForgetBindings();
}

void RebindAfterText(GraphicsState& g)
{
    BindSharedVertexBuffer(g.device);
    BindShaderProgram(g.device, g.plainProgram);
}
