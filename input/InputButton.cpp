#include "input/InputButton.h"

void InputButton::Press(int32_t clockMs)
{
    if (state == ButtonState::Held)
        return;
    state = ButtonState::Pressed;
    pressTime = clockMs;
}

void InputButton::Release()
{
    state = ButtonState::Released;
    pressTime = -1;
}

void InputButton::ReleaseController()
{
    if (state != ButtonState::Up)
        Release();
}

void InputButton::EndFrame()
{
    if (state == ButtonState::Pressed) {
        state = ButtonState::Held;
    } else if (state == ButtonState::Released) {
        state = ButtonState::Up;
        pressTime = -1;
    }
}
