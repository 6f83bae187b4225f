#pragma once
// One key, mouse button or controller button and its four-state machine.
#include <cstdint>

enum class ButtonState : uint8_t { Up = 0, Pressed = 1, Held = 2, Released = 3 };
enum class ButtonKind : uint8_t { Key = 0, MouseButton = 1, ControllerButton = 2 };

struct InputButton {
    ButtonState state = ButtonState::Up;
    ButtonKind kind = ButtonKind::Key;
    int32_t pressTime = -1;        // clock reading (ms) when the current press began; -1 while not down
    const char* name = "";
    uint16_t code = 0;             // key: virtual-key code; controller: mask bit; mouse: release flag
    uint16_t pressFlag = 0;        // mouse only: the raw flag that reports the press

    // A repeated press while held (keyboard auto-repeat, every controller poll) must not
    // restart the press; any other state starts a new one.
    void Press(int32_t clockMs);
    // Keyboard and mouse: always one frame of Released, even for a button never seen down.
    void Release();
    // Controllers report every idle button as released on every poll; an idle one stays Up.
    void ReleaseController();
    void EndFrame();

    bool Down() const { return state == ButtonState::Pressed || state == ButtonState::Held; }
    // Movement reads a button as active for one more frame after it went up.
    bool Active() const { return state != ButtonState::Up; }
};
