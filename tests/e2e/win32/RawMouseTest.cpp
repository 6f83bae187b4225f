// The Win32 backend's raw mouse records as relative motion: absolute records (remote desktop,
// virtual machines, pen tablets) and Wine's pointer-entry record (run under Wine).
#include "platform/win32/RawMouse.h"
#include <gtest/gtest.h>

namespace {

RAWMOUSE Record(USHORT flags, LONG x, LONG y, USHORT buttons = 0)
{
    RAWMOUSE mouse = {};
    mouse.usFlags = flags;
    mouse.usButtonFlags = buttons;
    mouse.lLastX = x;
    mouse.lLastY = y;
    return mouse;
}

constexpr USHORT kAbsolute = MOUSE_MOVE_ABSOLUTE, kVirtual = MOUSE_MOVE_ABSOLUTE | MOUSE_VIRTUAL_DESKTOP;

// A 1920 x 1080 primary screen with a 1280-wide screen to its left: the virtual desktop spans
// -1280 to 1920.
TEST(AbsolutePointer, MotionIsTheWayInPixelsFromThePreviousAbsoluteRecord)
{
    const RECT primary = {0, 0, 1920, 1080};
    const RECT desktop = {-1280, 0, 1920, 1080};
    const struct {
        const char* what;
        RAWMOUSE mouse;
        LONG dx, dy;
    } steps[] = {
        {"the first, at the middle: nowhere to start from", Record(kAbsolute, 32768, 32768), 0, 0},
        {"the same place again", Record(kAbsolute, 32768, 32768), 0, 0},
        {"10 pixels right and up", Record(kAbsolute, 33109, 32161), 10, -10},
        {"the bottom right corner", Record(kAbsolute, 65535, 65535), 950, 550},
        {"the virtual desktop's top left", Record(kVirtual, 0, 0), -3200, -1080},
        {"its right edge, half way down", Record(kVirtual, 65535, 32768), 3200, 540},
        {"the primary screen's middle again", Record(kAbsolute, 32768, 32768), -960, 0},
    };
    win32::AbsolutePointer pointer;
    for (const auto& step : steps) {
        const POINT motion = pointer.Motion(step.mouse, primary, desktop);
        EXPECT_EQ(motion.x, step.dx) << step.what;
        EXPECT_EQ(motion.y, step.dy) << step.what;
    }
}

// Relative records pass as they are, and leave the absolute ones' starting point where it was.
TEST(AbsolutePointer, RelativeRecordsStayAsTheyAreBetweenAbsoluteOnes)
{
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(width, 0);
    win32::AbsolutePointer pointer;
    const struct {
        RAWMOUSE mouse;
        LONG dx, dy;
    } steps[] = {
        {Record(MOUSE_MOVE_RELATIVE, 3, -4), 3, -4},
        {Record(kAbsolute, 0, 0), 0, 0},
        {Record(MOUSE_MOVE_RELATIVE, -7, 2, RI_MOUSE_LEFT_BUTTON_DOWN), -7, 2},
        {Record(kAbsolute, 65535, 65535), width, height},   // across the whole screen
        {Record(MOUSE_MOVE_RELATIVE, 0, 0, RI_MOUSE_WHEEL), 0, 0},
    };
    for (bool underWine : {false, true}) {
        pointer = win32::AbsolutePointer{};
        int index = 0;
        for (const auto& step : steps) {
            const POINT motion = win32::MouseMotion(step.mouse, underWine, pointer);
            EXPECT_EQ(motion.x, step.dx) << "step " << index << (underWine ? " under Wine" : "");
            EXPECT_EQ(motion.y, step.dy) << "step " << index << (underWine ? " under Wine" : "");
            ++index;
        }
    }
}

// The record of the pointer entering the window moves by where the pointer is. Under Wine that is
// the entry, and moves nothing; elsewhere it is a genuine move.
TEST(WinePointerEntry, RecognisedOnlyUnderWine)
{
    EXPECT_TRUE(win32::RunningUnderWine()) << "this suite runs under Wine";
    ASSERT_TRUE(SetCursorPos(123, 45));
    POINT cursor = {};
    ASSERT_TRUE(GetCursorPos(&cursor));
    ASSERT_TRUE(cursor.x != 0 || cursor.y != 0);
    const struct {
        const char* what;
        bool underWine;
        RAWMOUSE mouse;
        LONG dx, dy;
    } cases[] = {
        {"the entry under Wine", true, Record(MOUSE_MOVE_RELATIVE, cursor.x, cursor.y), 0, 0},
        {"the same record on Windows", false, Record(MOUSE_MOVE_RELATIVE, cursor.x, cursor.y), cursor.x, cursor.y},
        {"a move one count away", true, Record(MOUSE_MOVE_RELATIVE, cursor.x + 1, cursor.y), cursor.x + 1, cursor.y},
        {"the same move with a button", true, Record(MOUSE_MOVE_RELATIVE, cursor.x, cursor.y, RI_MOUSE_LEFT_BUTTON_UP),
         cursor.x, cursor.y},
    };
    for (const auto& c : cases) {
        win32::AbsolutePointer pointer;
        const POINT motion = win32::MouseMotion(c.mouse, c.underWine, pointer);
        EXPECT_EQ(motion.x, c.dx) << c.what;
        EXPECT_EQ(motion.y, c.dy) << c.what;
    }
}

} // namespace
