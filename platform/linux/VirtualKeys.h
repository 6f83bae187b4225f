#pragma once
// SDL's keyboard scancodes in the numbering of Windows' virtual-key codes, as raw input would
// report the same physical key.
#include <SDL.h>
#include <cstdint>

namespace linux_backend {

// The virtual-key code of a physical key; 0 for a key Windows has no code for. Shift, Ctrl and
// Alt come sided (0xA0 to 0xA5). The keypad follows Num Lock as Windows' does: digits and the
// decimal point with it on, the navigation keys printed on them with it off.
uint16_t VirtualKeyOf(SDL_Scancode scancode, bool numLock);

// The code a window's key message carries: the same, except that Shift, Ctrl and Alt are the
// generic 0x10, 0x11 and 0x12 there.
uint16_t WindowMessageKey(uint16_t virtualKey);

} // namespace linux_backend
