// What the three input pictures share: the state colours, the shape set and the quad element.
#include "render/InputDisplay.h"

namespace {

constexpr Color W = kWhite;
const ColorVertex kShapeVertices[12] = {
    // unit quad: x −0.5 … 0.5, y 0 … 1, reference point the middle of the bottom edge
    {-0.5f, 0, 0, W}, {0.5f, 0, 0, W}, {0.5f, 1, 0, W}, {-0.5f, 1, 0, W},
    // controller silhouette: full edge at y = −1, two grips reaching y = 1, a notch to 0.25
    {-1.44f, -1, 0, W}, {-1.75f, 1, 0, W}, {-0.8f, 1, 0, W}, {-0.56f, 0.25f, 0, W},
    {0.56f, 0.25f, 0, W}, {0.8f, 1, 0, W}, {1.75f, 1, 0, W}, {1.44f, -1, 0, W},
};
// Clockwise in the y-up frame, the front-facing order under back-face culling.
const uint32_t kShapeIndices[24] = {0, 2, 1, 0, 3, 2,
                                    4, 5, 6, 4, 6, 7, 4, 7, 8, 4, 8, 11, 11, 8, 9, 11, 9, 10};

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
    WriteIndices(device, kShapeIndices, 24);
    SetTopology(device, gfx::Topology::TriangleList);
}

void DrawQuadElement(GraphicsState& g, float anchorX, float anchorY, float w, float h, float x, float y,
                     const Color& color)
{
    // Scale(w, h, 1) · Translate(x, y, 0) · Scale(2200, 2200, 1) · Translate(anchor x, −anchor y, 0),
    // written out: the products' other terms are exact zeros, so this is the same matrix to the
    // bit at a tenth of the cost (the keyboard alone draws 86 of these per frame).
    Mat4& world = g.drawWorld;
    world = Identity();
    world.m[0][0] = w * kLayoutScale;
    world.m[1][1] = h * kLayoutScale;
    world.m[3][0] = x * kLayoutScale + anchorX;
    world.m[3][1] = y * kLayoutScale + -anchorY;
    UploadObjectConstants(g.device, world, g.overlayView, g.overlayProjection, color);
    gfx::DrawIndexed(g.device.context, 6, 0, 0);
}
