#pragma once
// Up to four game controllers through SDL's game-controller interface, in XInput's slots 0-3.
#include <SDL.h>

namespace linux_backend {

// Opens the controllers already plugged in, each in the first free slot.
void OpenPresentControllers();

// Plugging and unplugging fill and free slots. True when the event is a report of a controller
// (or a controller arriving or leaving): the program then polls all four slots.
bool HandleControllerEvent(const SDL_Event& event);

} // namespace linux_backend
