// The keyboard and mouse pictures.
#include "render/InputDisplay.h"
#include <array>

namespace {

using Binding = InputButton InputTable::*;

// A row of equal keys: key k has its reference x at first + step·k. bound[k] names the record
// that colours key k (the first three keys of a row at most); the others are grey.
struct KeyRow {
    int count;
    float width, height, bottom, first, step;
    std::array<Binding, 3> bound{};
};

const KeyRow kKeyboard[] = {
    {1, 0.01f, 0.009f, -0.09f, 0.107775f, 0},              // escape
    {4, 0.009f, 0.009f, -0.09f, 0.124775f, 0.013f},        // function keys 1-4
    {3, 0.009f, 0.009f, -0.09f, 0.179775f, 0.013f},        // 5-7
    {1, 0.009f, 0.009f, -0.09f, 0.217775f, 0},             // 8, 0.012 after 7
    {4, 0.009f, 0.009f, -0.09f, 0.234775f, 0.013f},        // 9-12
    {3, 0.009f, 0.008f, -0.078f, 0.28875f, 0.014f},        // navigation block, upper row
    {3, 0.009f, 0.008f, -0.09f, 0.28875f, 0.014f},         // navigation block, lower row
    {13, 0.01f, 0.01f, -0.105f, 0.107775f, 0.015f},        // number row
    {1, 0.026f, 0.01f, -0.105f, 0.3105f, 0},               // backspace
    {1, 0.0195f, 0.01f, -0.12f, 0.11275f, 0},              // tab
    {13, 0.01f, 0.01f, -0.12f, 0.1325f, 0.015f, {nullptr, &InputTable::keyForward, &InputTable::keyAction}},
    {1, 0.022f, 0.01f, -0.135f, 0.114f, 0},                // caps lock
    {12, 0.01f, 0.01f, -0.135f, 0.135f, 0.015f, {&InputTable::keyLeft, &InputTable::keyBackward, &InputTable::keyRight}},
    {1, 0.014f, 0.025f, -0.135f, 0.317f, 0},               // enter, two rows high
    {1, 0.014f, 0.01f, -0.15f, 0.11f, 0, {&InputTable::keySprint}},   // left shift
    {11, 0.01f, 0.01f, -0.15f, 0.1275f, 0.015f},           // lower letter row
    {1, 0.036f, 0.01f, -0.15f, 0.3055f, 0},                // right shift
    {4, 0.01f, 0.01f, -0.165f, 0.10775f, 0.015f},          // bottom row, left of the space bar
    {1, 0.07f, 0.01f, -0.165f, 0.19775f, 0, {&InputTable::keyJump}},  // space bar
    {3, 0.01f, 0.01f, -0.165f, 0.24275f, 0.015f},          // bottom row, right of the space bar
    {1, 0.01f, 0.008f, -0.163f, 0.30275f, 0},              // arrow up
    {3, 0.01f, 0.008f, -0.175f, 0.28875f, 0.014f},         // arrows left, down, right
};

} // namespace

void DrawKeyboardDisplay(GraphicsState& graphics, const InputTable& table, float anchorX, float anchorY)
{
    QuadBatch keys(graphics, anchorX, anchorY);
    for (const KeyRow& row : kKeyboard) {
        for (int k = 0; k < row.count; ++k) {
            const Binding bound = k < 3 ? row.bound[static_cast<size_t>(k)] : nullptr;
            // The state is read as the key is drawn.
            const Color color = bound ? ButtonStateColor((table.*bound).state) : kIdleGrey;
            keys.Add(row.width, row.height, row.first + row.step * static_cast<float>(k), row.bottom, color);
        }
    }
    keys.Flush();
}

void DrawMouseDisplay(GraphicsState& graphics, const InputTable& table, float anchorX, float anchorY)
{
    QuadBatch mouse(graphics, anchorX, anchorY);
    mouse.Add(0.0075f, 0.01f, 0.1f, -0.05f, ButtonStateColor(table.mouseLeft.state));
    mouse.Add(0.0035f, 0.01f, 0.11f, -0.05f, ButtonStateColor(table.mouseMiddle.state));
    mouse.Add(0.0075f, 0.01f, 0.12f, -0.05f, ButtonStateColor(table.mouseRight.state));
    mouse.Add(0.028f, 0.0235f, 0.11f, -0.0775f, kIdleGrey);
    mouse.Flush();
}
