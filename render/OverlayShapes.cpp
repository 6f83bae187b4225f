// What the three input pictures share: the state colours, the shape set and the rectangle batch.
#include "render/InputDisplay.h"
#include "graphics/IndexLists.h"

namespace {

constexpr Color W = kWhite;
const ColorVertex kShapeVertices[12] = {
    // unit quad: x −0.5 … 0.5, y 0 … 1, reference point the middle of the bottom edge
    {-0.5f, 0, 0, W}, {0.5f, 0, 0, W}, {0.5f, 1, 0, W}, {-0.5f, 1, 0, W},
    // controller silhouette: full edge at y = −1, two grips reaching y = 1, a notch to 0.25
    {-1.44f, -1, 0, W}, {-1.75f, 1, 0, W}, {-0.8f, 1, 0, W}, {-0.56f, 0.25f, 0, W},
    {0.56f, 0.25f, 0, W}, {0.8f, 1, 0, W}, {1.75f, 1, 0, W}, {1.44f, -1, 0, W},
};
// Their triangles are the shape set's fixed list (IndexLists.h), clockwise in the y-up frame, the
// front-facing order under back-face culling.

} // namespace

Color ButtonStateColor(ButtonState state)
{
    switch (state) {
    case ButtonState::Pressed: return {0, 1, 0, 1};
    case ButtonState::Held: return {0, 0, 1, 1};
    case ButtonState::Released: return {1, 0, 0, 1};
    case ButtonState::Up:
    default: return kWhite;
    }
}

void UploadOverlayShapes(GraphicsDevice& device)
{
    WriteVertices(device, kShapeVertices, 12);
    WriteIndexList(device, index_list::kShapeSet, index_list::kShapeSetCount);
    SetTopology(device, gfx::Topology::TriangleList);
}

namespace {

// Outlives the batches so that it is not cleared for each one (9.5 KiB).
ColorVertex quadCorners[QuadBatch::kQuadsPerDraw * 4];

} // namespace

QuadBatch::QuadBatch(GraphicsState& graphics, float anchorX, float anchorY)
    : graphics_(graphics), anchorX_(anchorX), anchorY_(anchorY)
{
}

void QuadBatch::Add(float w, float h, float x, float y, const Color& color)
{
    if (count_ == kQuadsPerDraw)
        Flush();
    // The element matrix's terms: its diagonal scale and its translation row.
    const float sx = w * kLayoutScale, sy = h * kLayoutScale;
    const float tx = x * kLayoutScale + anchorX_, ty = y * kLayoutScale + -anchorY_;
    const float left = -0.5f * sx + tx, right = 0.5f * sx + tx, top = sy + ty;
    ColorVertex* corner = &quadCorners[count_ * 4];
    corner[0] = {left, ty, 0, color};
    corner[1] = {right, ty, 0, color};
    corner[2] = {right, top, 0, color};
    corner[3] = {left, top, 0, color};
    ++count_;
}

void QuadBatch::Flush()
{
    if (count_ == 0)
        return;
    GraphicsDevice& d = graphics_.device;
    WriteVertices(d, quadCorners, count_ * 4);
    WriteIndexList(d, index_list::kRectangles, static_cast<uint32_t>(count_ * 6));
    DrawOverlayIndexed(graphics_, graphics_.identityWorld, kWhite, static_cast<uint32_t>(count_ * 6), 0);
    count_ = 0;
}
