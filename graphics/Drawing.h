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

// The helpers below map the shared buffers for every draw, whatever they held before; only a
// topology that is already set is not set again (the device's shadow).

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
