#pragma once
// The on-screen picture of the keyboard, the mouse and controller 0. Drawn in the overlay frame
// (pixels from the window centre, y up) around an anchor given in pixels from the window centre
// with y downward; element sizes are layout units of 2200 pixels.
#include "graphics/Drawing.h"
#include "input/Gamepad.h"
#include "input/InputTable.h"

constexpr float kLayoutScale = 2200.0f;
constexpr Color kIdleGrey{0.4f, 0.4f, 0.4f, 1.0f};

// White up, green pressed this frame, blue held, red released this frame; white otherwise.
Color ButtonStateColor(ButtonState state);

// The shared shape set (unit quad, controller silhouette) into the shared buffers, and the
// triangle-list topology. Every display starts with it.
void UploadOverlayShapes(GraphicsDevice& device);

// One rectangle of a picture: width w, height h, middle of its bottom edge at (x, y), all in
// layout units.
void DrawQuadElement(GraphicsState& graphics, float anchorX, float anchorY, float w, float h, float x, float y,
                     const Color& color);

void DrawKeyboardDisplay(GraphicsState& graphics, const InputTable& table, float anchorX, float anchorY);  // 86 keys
void DrawMouseDisplay(GraphicsState& graphics, const InputTable& table, float anchorX, float anchorY);  // 3 buttons, body
// Silhouette, 14 buttons, 4 disks.
void DrawGamepadDisplay(GraphicsState& graphics, const GamepadState& pad, float anchorX, float anchorY);

// A filled circle of 40 triangles; radii in pixels, centre like an anchor.
void DrawDisk(GraphicsState& graphics, float radiusX, float radiusY, float centreX, float centreY, const Color& fill,
              const Color& drawColor);
