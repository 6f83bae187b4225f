#pragma once
// Per-draw constants and the primitive helpers. Every primitive's vertices and constants are
// written into the shared dynamic buffers just before its draw; its indices are one of the fixed
// lists that stay in the index buffer (IndexLists.h).
#include "graphics/GraphicsState.h"
#include "graphics/Matrix.h"
#include "platform/Result.h"
#include <cstddef>
#include <cstdint>

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBlack{0, 0, 0, 1};

// The one vertex format: position, then a colour whose components may exceed 1.
struct ColorVertex {
    float x, y, z;
    Color color;
};
static_assert(sizeof(ColorVertex) == 28 && offsetof(ColorVertex, color) == 12);

constexpr uint32_t kVertexCapacity = 512;
constexpr uint32_t kIndexCapacity = 512;

// The vertex-stage constant block at register b0; matrices transposed for the shaders'
// column-major packing.
struct ObjectConstants {
    float world[16];
    float view[16];
    float projection[16];
    Color color;
};
static_assert(sizeof(ObjectConstants) == 208 && offsetof(ObjectConstants, view) == 64 &&
              offsetof(ObjectConstants, projection) == 128 && offsetof(ObjectConstants, color) == 192);

static_assert(sizeof(DeviceShadow::vertices.bytes) == kVertexCapacity * sizeof(ColorVertex) &&
              sizeof(DeviceShadow::constants.bytes) == sizeof(ObjectConstants));

// The helpers below go through the device's shadow: a write or a bind that would leave the
// buffers and the context as they are is skipped.

// The constant block for one draw into the shared constant buffer. A mapping that fails returns
// its code and the buffer keeps its previous content.
Result UploadObjectConstants(GraphicsDevice& device, const Mat4& world, const Mat4& view, const Mat4& projection,
                             const Color& color);

// A write-discard copy into the shared vertex buffer; a mapping that fails skips its copy and
// the draw goes on regardless.
void WriteVertices(GraphicsDevice& device, const ColorVertex* vertices, size_t count);
void SetTopology(GraphicsDevice& device, gfx::Topology topology);

// Scene primitives: the box is drawn with the draw world matrix, the camera's view and the
// scene projection; the line with the identity world.
void DrawBox(GraphicsState& graphics, float hx, float hy, float hz, const Color& vertexColor,
             const Color& drawColor);
void DrawLine3D(GraphicsState& graphics, Vec3 from, Vec3 to, const Color& fromColor, const Color& toColor,
                const Color& drawColor);

// The tail of an overlay draw from the shared vertex and index buffers as they were last written:
// the constants with the overlay view and projection, the triangle-list topology, then
// `indexCount` indices from `startIndex`.
void DrawOverlayIndexed(GraphicsState& graphics, const Mat4& world, const Color& drawColor, uint32_t indexCount,
                        uint32_t startIndex);

// Overlay primitives, in pixels from the window centre with y downward.
void DrawLine2D(GraphicsState& graphics, float x1, float y1, float x2, float y2, const Color& color1,
                const Color& color2, const Color& drawColor);
// Many lines that share their per-draw colour go in one line-list draw (one per 256 lines, the
// vertex buffer's ceiling): the same vertices, constants and order as a DrawLine2D for each, so
// the device draws the same pixels with one call instead of one per line.
struct Line2D {
    float x1, y1, x2, y2;
    Color color1, color2;
};
constexpr size_t kLinesPerDraw = kVertexCapacity / 2;
void DrawLines2D(GraphicsState& graphics, const Line2D* lines, size_t count, const Color& drawColor);
void DrawThickLine(GraphicsState& graphics, float thickness, float x1, float y1, float x2, float y2,
                   const Color& color1, const Color& color2, const Color& drawColor);
// (x, y) is the lower-left corner: the rectangle covers x … x + w and y − h … y.
void DrawRect(GraphicsState& graphics, float w, float h, float x, float y, const Color& fill,
              const Color& drawColor);
void DrawRectOutline(GraphicsState& graphics, float w, float h, float x, float y, float thickness,
                     const Color& line, const Color& drawColor);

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
