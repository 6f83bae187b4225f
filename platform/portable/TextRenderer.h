#pragma once
// What the two text renderers behind platform/Fonts.h share (platform/win32/Fonts.cpp on
// Direct3D 11, platform/linux/Fonts.cpp on OpenGL): the font factory (TextRenderer.cpp), a
// font's atlases by pixel size, and a string laid out as textured quads. Each renderer keeps
// only its rasteriser (GDI, FreeType), its texture and its draw calls. The headless backend
// records strings instead and has none of this.
#include "platform/portable/GlyphLayout.h"
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace portable {

// One corner of a glyph's quad, as both renderers' vertex layouts read it.
struct TextVertex {
    float x, y;       // clip space
    float u, v;       // atlas texture coordinates
    uint32_t color;   // 0xAABBGGRR is R8G8B8A8 in memory order
};

// The most quads one draw takes: the renderers size their vertex buffers for it.
inline constexpr uint32_t kQuadsPerBatch = 128;
inline constexpr uint32_t kVerticesPerQuad = 6;

// The part of the window a string is drawn into: the bound viewport, in window pixels.
struct TextViewport {
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
};

// The atlas size a string asks for, or nothing when it draws nothing at all: no text, a size
// below one pixel, a position that is not a number, an empty viewport.
std::optional<int> DrawnPixelSize(const char16_t* text, float size, float x, float y, const TextViewport& viewport);

// A font's atlases by pixel size, each with the texture the renderer uploaded it to. A size is
// built on first use; a size that cannot be built is remembered as such and draws nothing.
template <class Texture> class SizedAtlases {
public:
    struct Sized {
        GlyphAtlas glyphs;
        Texture texture;
    };

    // The atlas a string is drawn with, or null when it draws nothing (see DrawnPixelSize, or
    // its size cannot be built). build(pixelSize, sized): rasterises the glyphs into
    // sized.glyphs and uploads them to sized.texture; false when either fails.
    template <class Build>
    const Sized* Find(const char16_t* text, float size, float x, float y, const TextViewport& viewport, Build&& build)
    {
        const std::optional<int> drawn = DrawnPixelSize(text, size, x, y, viewport);
        if (!drawn)
            return nullptr;
        const int pixelSize = *drawn;
        const auto found = bySize_.find(pixelSize);
        if (found != bySize_.end())
            return found->second.get();
        auto sized = std::make_unique<Sized>();
        const bool ready = build(pixelSize, *sized);
        auto& slot = bySize_[pixelSize];
        if (ready)
            slot = std::move(sized);
        return slot.get();
    }

    void Clear() { bySize_.clear(); }

private:
    std::map<int, std::unique_ptr<Sized>> bySize_;   // null: that size failed
};

// Lays text out with its top-left corner at pixel (x, y) of the window, a new line at each
// '\n', and hands its quads to draw in batches of at most kQuadsPerBatch (kVerticesPerQuad
// vertices each, two triangles); false from draw stops the string there.
void LayOutQuads(const GlyphAtlas& glyphs, const TextViewport& viewport, const char16_t* text, float x, float y,
                 uint32_t color, const std::function<bool(const TextVertex* vertices, uint32_t quads)>& draw);

} // namespace portable
