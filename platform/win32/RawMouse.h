#pragma once
// The motion of a raw mouse record, as the relative motion the program reads.
#include "platform/win32/Win32Common.h"

namespace win32 {

// Remote desktop, virtual machines and pen tablets report where the pointer is, not how far it
// moved: records flagged MOUSE_MOVE_ABSOLUTE, 0 to 65535 across the primary screen or, flagged
// MOUSE_VIRTUAL_DESKTOP as well, across the whole virtual desktop. Their motion is the way in
// pixels from the previous absolute record; the first has nowhere to start from and gives none.
class AbsolutePointer {
public:
    POINT Motion(const RAWMOUSE& mouse, const RECT& primaryScreen, const RECT& virtualDesktop);
    // The next absolute record starts afresh and gives no motion, like the first.
    void Forget() { seen_ = false; }

private:
    bool seen_ = false;
    POINT last_ = {};
};

// Wine reports the pointer entering the window (when the window first appears, with the pointer
// wherever it was) as a relative record whose motion is the pointer's screen position: a camera
// turned by 1700 x 950 counts before the player touched the mouse. Such a record carries no
// buttons and moves by exactly where the pointer now is.
bool IsWinePointerEntryReport(const RAWMOUSE& mouse, POINT cursor);

// Relative records as they come; absolute ones through the tracker. Under Wine its pointer-entry
// record moves nothing. Elsewhere that rule would swallow a genuine move near the screen's corner
// and ask for the cursor on every record, so real Windows never applies it.
POINT MouseMotion(const RAWMOUSE& mouse, bool underWine, AbsolutePointer& absolute);

} // namespace win32
