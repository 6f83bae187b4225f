// The picture of controller 0: silhouette, fourteen buttons and both sticks.
#include "render/InputDisplay.h"
#include "maths/CorrectlyRounded.h"
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

struct ButtonQuad {
    GamepadButton button;
    float width, height, x, bottom;
};

// Each bumper is drawn after its trigger and covers the trigger's lowest 0.0025.
const ButtonQuad kButtonQuads[14] = {
    {GamepadButton::Back, 0.0045f, 0.004f, 0.225f, -0.045f},
    {GamepadButton::Start, 0.0045f, 0.004f, 0.235f, -0.045f},
    {GamepadButton::DPadLeft, 0.005f, 0.005f, 0.2075f, -0.045f},
    {GamepadButton::DPadRight, 0.005f, 0.005f, 0.2175f, -0.045f},
    {GamepadButton::DPadDown, 0.005f, 0.005f, 0.2125f, -0.05f},
    {GamepadButton::DPadUp, 0.005f, 0.005f, 0.2125f, -0.04f},
    {GamepadButton::X, 0.005f, 0.005f, 0.2425f, -0.045f},
    {GamepadButton::B, 0.005f, 0.005f, 0.2525f, -0.045f},
    {GamepadButton::A, 0.005f, 0.005f, 0.2475f, -0.05f},
    {GamepadButton::Y, 0.005f, 0.005f, 0.2475f, -0.04f},
    {GamepadButton::LeftTrigger, 0.0075f, 0.0075f, 0.2125f, -0.0325f},
    {GamepadButton::RightTrigger, 0.0075f, 0.0075f, 0.2475f, -0.0325f},
    {GamepadButton::LeftBumper, 0.01f, 0.0025f, 0.2125f, -0.0325f},
    {GamepadButton::RightBumper, 0.01f, 0.0025f, 0.2475f, -0.0325f},
};

constexpr int kDiskTriangles = static_cast<int>(index_list::kDiskTriangles);

// Centre, then 41 rim points (the last repeats the first); the fixed disk list fans them
// counter-clockwise in the disk's own frame, turned clockwise by the mirrored world matrix.
struct DiskShape {
    ColorVertex vertices[kDiskTriangles + 2];
    DiskShape()
    {
        vertices[0] = {0, 0, 0, kWhite};
        for (int j = 0; j <= kDiskTriangles; ++j) {
            const float angle = static_cast<float>(j) * kPi / 20.0f;
            vertices[j + 1] = {cr_cosf(angle), cr_sinf(angle), 0, kWhite};
        }
    }
};

const DiskShape& Disk()
{
    static const DiskShape shape;
    return shape;
}

float Sum(double a, double b, double c = 0.0) { return static_cast<float>(a + b + c); }

} // namespace

void DrawDisk(GraphicsState& g, float radiusX, float radiusY, float centreX, float centreY, const Color& fill,
              const Color& drawColor)
{
    GraphicsDevice& d = g.device;
    ColorVertex vertices[kDiskTriangles + 2];
    for (int i = 0; i < kDiskTriangles + 2; ++i) {
        vertices[i] = Disk().vertices[i];
        vertices[i].color = fill;
    }
    WriteVertices(d, vertices, kDiskTriangles + 2);
    WriteIndexList(d, index_list::kDisk, index_list::kDiskCount);
    // Drawn straight in the overlay frame: no layout scale, no anchor.
    g.drawWorld = Scale(-radiusX, radiusY, 1) * Translate(centreX, -centreY, 0);
    DrawOverlayIndexed(g, g.drawWorld, drawColor, index_list::kDiskCount, 0);
}

void DrawGamepadDisplay(GraphicsState& g, const GamepadState& pad, float anchorX, float anchorY)
{
    UploadOverlayShapes(g.device);

    // Turned half a turn: the full edge on top, the grips hanging down.
    g.drawWorld = RotationZ(kPi) * Scale(0.0175f, 0.0175f, 1) * Translate(0.23f, -0.05f, 0) *
                  Scale(kLayoutScale, kLayoutScale, 1) * Translate(anchorX, -anchorY, 0);
    DrawOverlayIndexed(g, g.drawWorld, kIdleGrey, index_list::kSilhouetteCount, index_list::kSilhouetteInShapeSet);

    QuadBatch buttons(g, anchorX, anchorY);
    for (const ButtonQuad& quad : kButtonQuads)
        buttons.Add(quad.width, quad.height, quad.x, quad.bottom, ButtonStateColor(pad.button(quad.button).state));
    buttons.Flush();

    // A stick pushed up (positive y) moves its knob down the screen, like the anchor's y.
    const double ax = anchorX, ay = anchorY;
    DrawDisk(g, 15.4f, 15.4f, Sum(ax, 487.3), Sum(ay, 116.6), kIdleGrey, kWhite);
    DrawDisk(g, 15.4f, 15.4f, Sum(ax, 524.7), Sum(ay, 116.6), kIdleGrey, kWhite);
    DrawDisk(g, 9.9f, 9.9f, Sum(ax, 487.3, 4.4 * pad.leftX.delta), Sum(ay, 116.6, 4.4 * pad.leftY.delta),
             ButtonStateColor(pad.button(GamepadButton::LeftStick).state), kWhite);
    DrawDisk(g, 9.9f, 9.9f, Sum(ax, 524.7, 4.4 * pad.rightX.delta), Sum(ay, 116.6, 4.4 * pad.rightY.delta),
             ButtonStateColor(pad.button(GamepadButton::RightStick).state), kWhite);
}
