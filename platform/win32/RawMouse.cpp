/*
 * Turns raw mouse records into relative pixel motion. Absolute records are scaled to screen pixels
 * and differenced against the tracker's previous position, so one tracker has to see them all in
 * order; relative records pass through, apart from one case filtered under Wine.
 */
#include "platform/win32/RawMouse.h"

namespace {

// MulDiv keeps a 64-bit product and rounds to nearest: 32768 over 0 to 1920 gives 960, and 65535
// gives the far edge itself.
LONG Across(LONG normalised, LONG from, LONG to) { return from + MulDiv(normalised, to - from, 65535); }

RECT PrimaryScreen() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

RECT VirtualDesktop()
{
    // Negative when a monitor lies left of or above the primary one.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

} // namespace

POINT win32::AbsolutePointer::Motion(const RAWMOUSE& mouse, const RECT& primaryScreen, const RECT& virtualDesktop)
{
    const RECT& span = (mouse.usFlags & MOUSE_VIRTUAL_DESKTOP) ? virtualDesktop : primaryScreen;
    const POINT now = {Across(mouse.lLastX, span.left, span.right), Across(mouse.lLastY, span.top, span.bottom)};
    const POINT motion = seen_ ? POINT{now.x - last_.x, now.y - last_.y} : POINT{0, 0};
    seen_ = true;
    last_ = now;
    return motion;
}

bool win32::IsWinePointerEntryReport(const RAWMOUSE& mouse, POINT cursor)
{
    return mouse.usButtonFlags == 0 && !(mouse.usFlags & MOUSE_MOVE_ABSOLUTE) &&
           (mouse.lLastX != 0 || mouse.lLastY != 0) && cursor.x == mouse.lLastX && cursor.y == mouse.lLastY;
}

POINT win32::MouseMotion(const RAWMOUSE& mouse, bool underWine, AbsolutePointer& absolute)
{
    if (mouse.usFlags & MOUSE_MOVE_ABSOLUTE)
        return absolute.Motion(mouse, PrimaryScreen(), VirtualDesktop());
    POINT cursor;
    if (underWine && GetCursorPos(&cursor) && IsWinePointerEntryReport(mouse, cursor))
        return {0, 0};
    return {mouse.lLastX, mouse.lLastY};
}
