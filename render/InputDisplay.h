#pragma once
// The on-screen picture of the keyboard, the mouse and controller 0. Drawn in the overlay frame
// (pixels from the window centre, y up) around an anchor given in pixels from the window centre
// with y downward; element sizes are layout units of 2200 pixels.
#include "graphics/Drawing.h"
#include "graphics/IndexLists.h"
#include "input/Gamepad.h"
#include "input/InputTable.h"

constexpr float kLayoutScale = 2200.0f;
constexpr Color kIdleGrey{0.4f, 0.4f, 0.4f, 1.0f};

// White up, green pressed this frame, blue held, red released this frame; white otherwise.
Color ButtonStateColor(ButtonState state);

// The shared shape set's vertices (unit quad 0 … 3, controller silhouette 4 … 11) into the
// shared vertex buffer, its indices (the quad's six, then the silhouette's eighteen) into the
// shared index buffer, and the triangle-list topology.
void UploadOverlayShapes(GraphicsDevice& device);

// The rectangles of a picture, drawn together. A rectangle is the unit quad of the shape set
// (x −0.5 … 0.5, y 0 … 1) under the element matrix Scale(w, h) · Translate(x, y) · Scale(layout)
// · Translate(anchor); Add places its corners on the CPU where the vertex stage would put them
// with that matrix, to the bit (the corners' products are by ±0.5, 0 and 1, all exact, so the one
// rounded sum is the shader's too), and moves its colour into the vertices. Flush draws what was
// added in one draw with the identity world and a white per-draw colour: the same triangles in
// the same order as one draw per rectangle. One batch at a time (main-loop thread only): the
// corners live in one shared scratch.
class QuadBatch {
public:
    static constexpr size_t kQuadsPerDraw = index_list::kRectanglesPerDraw;

    QuadBatch(GraphicsState& graphics, float anchorX, float anchorY);
    // Width w, height h, middle of the bottom edge at (x, y), all in layout units.
    void Add(float w, float h, float x, float y, const Color& color);
    void Flush();

private:
    GraphicsState& graphics_;
    float anchorX_, anchorY_;
    size_t count_ = 0;
};

void DrawKeyboardDisplay(GraphicsState& graphics, const InputTable& table, float anchorX, float anchorY);  // 86 keys
void DrawMouseDisplay(GraphicsState& graphics, const InputTable& table, float anchorX, float anchorY);  // 3 buttons, body
// Silhouette, 14 buttons, 4 disks.
void DrawGamepadDisplay(GraphicsState& graphics, const GamepadState& pad, float anchorX, float anchorY);

// A filled circle of 40 triangles; radii in pixels, centre like an anchor.
void DrawDisk(GraphicsState& graphics, float radiusX, float radiusY, float centreX, float centreY, const Color& fill,
              const Color& drawColor);
