#include "graphics/Drawing.h"
#include "graphics/IndexLists.h"
#include <algorithm>
#include "maths/CorrectlyRounded.h"
#include <cmath>
#include <cstring>

namespace {

// Every draw transposes three matrices; written out, this is a few plain moves instead of a
// loop the compiler leaves rolled (it was the largest share of the headless frame's render).
void TransposeInto(float out[16], const Mat4& m)
{
    const auto& a = m.m;
    out[0] = a[0][0]; out[1] = a[1][0]; out[2] = a[2][0]; out[3] = a[3][0];
    out[4] = a[0][1]; out[5] = a[1][1]; out[6] = a[2][1]; out[7] = a[3][1];
    out[8] = a[0][2]; out[9] = a[1][2]; out[10] = a[2][2]; out[11] = a[3][2];
    out[12] = a[0][3]; out[13] = a[1][3]; out[14] = a[2][3]; out[15] = a[3][3];
}

// Writes bytes at the start of buffer with a write-discard mapping: every draw's data goes to the
// device afresh, even when the draw before it left the same bytes there. A mapping that fails
// leaves the buffer as it was and returns its code.
Result Copy(gfx::Context* context, gfx::Buffer* buffer, const void* data, size_t bytes)
{
    void* mapped = nullptr;
    const Result result = gfx::Map(context, buffer, gfx::MapType::WriteDiscard, &mapped);
    if (Failed(result))
        return result;
    std::memcpy(mapped, data, bytes);
    gfx::Unmap(context, buffer);
    return 0;
}

// The common tail of every helper: the draw's constants, its topology, then one draw.
void DrawTriangles(GraphicsDevice& d, const Mat4& world, const Mat4& view, const Mat4& projection,
                   const Color& drawColor, uint32_t indexCount, uint32_t startIndex)
{
    UploadObjectConstants(d, world, view, projection, drawColor);
    SetTopology(d, gfx::Topology::TriangleList);
    gfx::DrawIndexed(d.context, indexCount, startIndex, 0);
}

void DrawLines(GraphicsDevice& d, const Mat4& world, const Mat4& view, const Mat4& projection,
               const Color& drawColor, uint32_t vertexCount)
{
    UploadObjectConstants(d, world, view, projection, drawColor);
    SetTopology(d, gfx::Topology::LineList);
    gfx::Draw(d.context, vertexCount, 0);
}

// The sine and cosine of the segment's angle atan2(dy, dx), as a float, as sin and cos of that
// float. A segment along an axis (all of the statistics panel's) has an angle atan2 gives exactly
// (±0 or ±π for a zero dy, ±π/2 for a zero dx), and the sine and cosine of those four floats are
// taken once with the same calls: the same bits without atan2, sin and cos for each line (about a
// tenth of the panel's time). The differences of two pixel positions fit a float.
void SegmentSinCos(double dy, double dx, float& s, float& c)
{
    struct Turn {
        float s, c;
        explicit Turn(float angle) : s(cr_sinf(angle)), c(cr_cosf(angle)) {}
    };
    static const Turn kUp(cr_atan2f(1.0f, 0.0f)), kDown(cr_atan2f(-1.0f, 0.0f)), kBack(cr_atan2f(0.0f, -1.0f)),
        kBackBelow(cr_atan2f(-0.0f, -1.0f));
    if (dy == 0 && dx > 0) {        // ±0, whose sine is itself and cosine 1
        s = static_cast<float>(dy);
        c = 1.0f;
    } else if (dy == 0 && dx < 0) {
        const Turn& t = std::signbit(dy) ? kBackBelow : kBack;
        s = t.s;
        c = t.c;
    } else if (dx == 0 && (dy > 0 || dy < 0)) {
        const Turn& t = dy > 0 ? kUp : kDown;
        s = t.s;
        c = t.c;
    } else {
        const float angle = cr_atan2f(static_cast<float>(dy), static_cast<float>(dx));
        s = cr_sinf(angle);
        c = cr_cosf(angle);
    }
}

} // namespace

Result UploadObjectConstants(GraphicsDevice& device, const Mat4& world, const Mat4& view, const Mat4& projection,
                             const Color& color)
{
    ObjectConstants block;
    TransposeInto(block.world, world);
    TransposeInto(block.view, view);
    TransposeInto(block.projection, projection);
    block.color = color;
    return Copy(device.context, device.constantBuffer, &block, sizeof block);
}

void WriteVertices(GraphicsDevice& device, const ColorVertex* vertices, size_t count)
{
    Copy(device.context, device.vertexBuffer, vertices, count * sizeof(ColorVertex));
}

void SetTopology(GraphicsDevice& device, gfx::Topology topology)
{
    if (device.shadow.topology == topology)
        return;
    gfx::IASetPrimitiveTopology(device.context, topology);
    device.shadow.topology = topology;
}

void DrawBox(GraphicsState& graphics, float hx, float hy, float hz, const Color& vertexColor,
             const Color& drawColor)
{
    const ColorVertex vertices[8] = {
        {-hx, -hy, -hz, vertexColor}, {hx, -hy, -hz, vertexColor}, {hx, hy, -hz, vertexColor},
        {-hx, hy, -hz, vertexColor},  {-hx, -hy, hz, vertexColor}, {hx, -hy, hz, vertexColor},
        {hx, hy, hz, vertexColor},    {-hx, hy, hz, vertexColor},
    };
    GraphicsDevice& d = graphics.device;
    WriteVertices(d, vertices, 8);
    WriteIndexList(d, index_list::kBox, index_list::kBoxCount);
    DrawTriangles(d, graphics.drawWorld, graphics.viewMatrix, graphics.sceneProjection, drawColor,
                  index_list::kBoxCount, 0);
}

void DrawLine3D(GraphicsState& g, Vec3 from, Vec3 to, const Color& fromColor, const Color& toColor,
                const Color& drawColor)
{
    const ColorVertex vertices[2] = {{from.x, from.y, from.z, fromColor}, {to.x, to.y, to.z, toColor}};
    WriteVertices(g.device, vertices, 2);
    DrawLines(g.device, g.identityWorld, g.viewMatrix, g.sceneProjection, drawColor, 2);
}

void DrawOverlayIndexed(GraphicsState& g, const Mat4& world, const Color& drawColor, uint32_t indexCount,
                        uint32_t startIndex)
{
    DrawTriangles(g.device, world, g.overlayView, g.overlayProjection, drawColor, indexCount, startIndex);
}

void DrawLine2D(GraphicsState& g, float x1, float y1, float x2, float y2, const Color& color1,
                const Color& color2, const Color& drawColor)
{
    const Line2D line{x1, y1, x2, y2, color1, color2};
    DrawLines2D(g, &line, 1, drawColor);
}

void DrawLines2D(GraphicsState& g, const Line2D* lines, size_t count, const Color& drawColor)
{
    // Drawing runs on the main-loop thread only; a scratch that outlives the call is not
    // cleared on every call (14 KiB).
    static ColorVertex vertices[kVertexCapacity];
    for (size_t first = 0; first < count; first += kLinesPerDraw) {
        const size_t n = std::min(count - first, kLinesPerDraw);
        for (size_t k = 0; k < n; ++k) {
            const Line2D& l = lines[first + k];
            vertices[2 * k] = {l.x1, -l.y1, 0, l.color1};
            vertices[2 * k + 1] = {l.x2, -l.y2, 0, l.color2};
        }
        WriteVertices(g.device, vertices, 2 * n);
        DrawLines(g.device, g.identityWorld, g.overlayView, g.overlayProjection, drawColor, static_cast<uint32_t>(2 * n));
    }
}

void DrawThickLine(GraphicsState& g, float thickness, float x1, float y1, float x2, float y2,
                   const Color& color1, const Color& color2, const Color& drawColor)
{
    y1 = -y1;
    y2 = -y2;
    const float dx = x1 - x2, dy = y1 - y2;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float below = static_cast<float>(thickness * -0.5);
    const float above = static_cast<float>(thickness * 0.5);
    const ColorVertex vertices[4] = {
        {0, below, 0, color1}, {0, above, 0, color1}, {length, below, 0, color2}, {length, above, 0, color2}};
    // A strip along +x, turned onto the segment and moved to its first point.
    float s, c;
    SegmentSinCos(static_cast<double>(y2) - y1, static_cast<double>(x2) - x1, s, c);
    WriteVertices(g.device, vertices, 4);
    WriteIndexList(g.device, index_list::kThickLine, index_list::kThickLineCount);
    DrawOverlayIndexed(g, RotationZSinCos(s, c) * Translate(x1, y1, 0), drawColor, index_list::kThickLineCount, 0);
}

void DrawRect(GraphicsState& g, float w, float h, float x, float y, const Color& fill,
              const Color& drawColor)
{
    y = -y;
    const ColorVertex vertices[4] = {{0, 0, 0, fill}, {w, 0, 0, fill}, {w, h, 0, fill}, {0, h, 0, fill}};
    WriteVertices(g.device, vertices, 4);
    WriteIndexList(g.device, index_list::kRectangles, 6);
    DrawOverlayIndexed(g, Translate(x, y, 0), drawColor, 6, 0);
}

void DrawRectOutline(GraphicsState& g, float w, float h, float x, float y, float thickness,
                     const Color& line, const Color& drawColor)
{
    // Edges centred on the border and lengthened by half the thickness, so corners are filled.
    const double r = static_cast<double>(x) + w;
    const double e = thickness * 0.5;
    const double top = static_cast<double>(y) - h;
    auto f = [](double v) { return static_cast<float>(v); };
    DrawThickLine(g, thickness, f(x - e), y, f(r + e), y, line, line, drawColor);
    DrawThickLine(g, thickness, f(r), f(y + e), f(r), f(top - e), line, line, drawColor);
    DrawThickLine(g, thickness, f(r + e), f(top), f(x - e), f(top), line, line, drawColor);
    DrawThickLine(g, thickness, x, f(top - e), x, f(y + e), line, line, drawColor);
}
