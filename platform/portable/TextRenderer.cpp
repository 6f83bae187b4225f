#include "platform/portable/TextRenderer.h"
#include "platform/Fonts.h"
#include <algorithm>
#include <cmath>
#include <iterator>

namespace gfx {

// Both renderers build everything per font; the factory only holds the version it was made for.
struct FontFactory {
    uint32_t version;
};

Result CreateFontFactory(uint32_t version, FontFactory** out)
{
    if (version != kFontLibraryVersion)
        return kInvalidArgument;
    *out = new FontFactory{version};
    return 0;
}

void Release(FontFactory* factory) { delete factory; }

} // namespace gfx

namespace portable {

std::optional<int> DrawnPixelSize(const char16_t* text, float size, float x, float y, const TextViewport& viewport)
{
    if (!text || !*text || !(size >= 1.0f) || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    if (viewport.width <= 0.0f || viewport.height <= 0.0f)
        return std::nullopt;
    return static_cast<int>(std::lround(size));
}

void LayOutQuads(const GlyphAtlas& glyphs, const TextViewport& viewport, const char16_t* text, float x, float y,
                 uint32_t color, const std::function<bool(const TextVertex* vertices, uint32_t quads)>& draw)
{
    // Whole pixels keep every texel on exactly one pixel.
    const float originX = std::round(x), originY = std::round(y);
    const float toClipX = 2.0f / viewport.width, toClipY = 2.0f / viewport.height;
    const float texelU = 1.0f / static_cast<float>(glyphs.width), texelV = 1.0f / static_cast<float>(glyphs.height);
    float penX = originX, penY = originY;
    TextVertex batch[kQuadsPerBatch * kVerticesPerQuad];

    const char16_t* next = text;
    while (*next) {
        uint32_t quads = 0;
        TextVertex* vertex = batch;
        for (; *next && quads < kQuadsPerBatch; ++next) {
            if (*next == u'\n') {
                penX = originX;
                penY += static_cast<float>(glyphs.lineHeight);
                continue;
            }
            const Glyph& glyph = glyphs.Find(*next);
            const float left = penX - static_cast<float>(glyphs.padding) - viewport.left;
            const float top = penY - static_cast<float>(glyphs.padding) - viewport.top;
            const float right = left + glyph.cellWidth, bottom = top + static_cast<float>(glyphs.cellHeight);
            const float x0 = left * toClipX - 1.0f, x1 = right * toClipX - 1.0f;
            const float y0 = 1.0f - top * toClipY, y1 = 1.0f - bottom * toClipY;
            const float u0 = glyph.atlasX * texelU, u1 = (glyph.atlasX + glyph.cellWidth) * texelU;
            const float v0 = glyph.atlasY * texelV, v1 = (glyph.atlasY + glyphs.cellHeight) * texelV;
            const TextVertex corners[kVerticesPerQuad] = {{x0, y0, u0, v0, color}, {x1, y0, u1, v0, color},
                                                          {x0, y1, u0, v1, color}, {x0, y1, u0, v1, color},
                                                          {x1, y0, u1, v0, color}, {x1, y1, u1, v1, color}};
            vertex = std::copy(std::begin(corners), std::end(corners), vertex);
            ++quads;
            penX += static_cast<float>(glyph.advance);
        }
        if (quads > 0 && !draw(batch, quads))
            return;
    }
}

} // namespace portable
