#pragma once
// The message queue of the Linux backend: SDL's events turned into the messages a Windows
// window receives (a raw-input message per keyboard, mouse and controller report, then the
// window's own key message), in the order Windows posts them.
#include "platform/Input.h"
#include "platform/Window.h"
#include <SDL.h>

namespace linux_backend {

// What a PlatformMessage carries in its native bytes on this backend.
struct NativeMessage {
    enum class What : uint8_t { RawInput, KeyDown, KeyUp, SystemKeyDown, SystemKeyUp, Close, FocusLost, Other };
    What what = What::Other;
    uint16_t windowKey = 0;      // the key messages: the window's virtual-key code
    RawInputReport report;       // RawInput
};

void SetWindowProcedure(WindowProcedure procedure, void* context);

// The messages one SDL event becomes, appended to the queue (tests feed events through this).
void TranslateEvent(const SDL_Event& event);

const NativeMessage& NativeOf(const PlatformMessage& message);

} // namespace linux_backend
