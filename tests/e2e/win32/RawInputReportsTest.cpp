// Real raw-input reports, made by SendInput and delivered by the window system to the main
// window, read back through the backend's ReadRawInput: the wheel's sign, the buttons' flags and
// the keys, with the window focused and read after the focus has left (run under Wine in a
// private X server).
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/win32/Backend.h"
#include "platform/win32/Win32Common.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// As the program's procedure: the menu key (a lone Alt) opens no modal menu loop.
bool Procedure(void*, const WindowEvent& event) { return event.kind != WindowEventKind::MenuKey; }

INPUT Mouse(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = data;
    return input;
}

INPUT Key(WORD virtualKey, WORD scanCode, DWORD flags = 0)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = scanCode;
    input.ki.dwFlags = flags;
    return input;
}

class RawInputReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        const MainWindowDesc desc{u"WindowClass", u"Glimmerfen", true, 0, 0, 320, 240};
        CreateMainWindow(desc, &Procedure, nullptr);
        window_ = win32::MainWindow();
        ASSERT_NE(window_, nullptr);
        // The keyboard and the mouse as the program registers them (the mouse with no legacy
        // messages).
        const RawDeviceRegistration devices[] = {{0x01, 0x02, 0x30}, {0x01, 0x06, 0}};
        ASSERT_EQ(RegisterRawDevices(devices, 2), 0);
        // Away from the corner: a relative move by exactly the pointer's position is Wine's
        // pointer-entry record, which moves nothing.
        SetCursorPos(200, 150);
        Focus();
        WaitForThePointerEntry();
        ASSERT_EQ(GetFocus(), window_);
    }
    // When the pointer enters a new window, Wine brings its key state in line with the X
    // keyboard (the KeymapNotify that follows the EnterNotify), where no key sent here is ever
    // down. On a busy machine that came after a test had sent W, with a W release the test never
    // sent. The entry brings Wine's pointer-entry record, which moves nothing: once it has come,
    // and what followed it has been read, the keys are the test's own.
    void WaitForThePointerEntry()
    {
        const ULONGLONG giveUp = GetTickCount64() + 10000;
        for (;;) {
            PlatformMessage message;
            while (PeekNextMessage(message)) {
                if (message.kind != MessageKind::RawInput) {
                    TranslateAndDispatch(message);
                    continue;
                }
                RawInputReport report;
                ReadRawInput(message, report);
                if (report.type == RawInputType::Mouse && report.mouse.buttonFlags == 0 && report.mouse.lastX == 0 &&
                    report.mouse.lastY == 0) {
                    Read(0);
                    return;
                }
            }
            if (GetTickCount64() > giveUp)
                break;
            Sleep(5);
        }
        std::printf("[ raw input ] no pointer entry came for the new window in 10 s\n");
    }
    void TearDown() override
    {
        DestroyWindow(window_);
        Read(0);
        win32::state.keysDown.reset();
    }
    void Focus()
    {
        SetForegroundWindow(window_);
        SetFocus(window_);
    }
    // Sends the input; with focusLeaves, the window loses the keyboard focus before the reports
    // are read, as when the player switches away with reports still queued. Returns the reports
    // read, once as many as expected have come (or after a bound of a few seconds).
    std::vector<RawInputReport> SendAndRead(std::vector<INPUT> inputs, size_t expected, bool focusLeaves = false)
    {
        EXPECT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
        if (focusLeaves)
            SetFocus(nullptr);
        std::vector<RawInputReport> reports = Read(expected);
        if (focusLeaves)
            Focus();
        return reports;
    }
    // Dispatches what is queued, the way the main loop does, and reads the raw-input reports.
    std::vector<RawInputReport> Read(size_t expected)
    {
        std::vector<RawInputReport> reports;
        const ULONGLONG giveUp = GetTickCount64() + 5000;
        do {
            PlatformMessage message;
            while (PeekNextMessage(message)) {
                if (message.kind == MessageKind::RawInput) {
                    RawInputReport report;
                    const RawInputRead read = ReadRawInput(message, report);
                    EXPECT_EQ(read.outcome, RawInputRead::Outcome::Read) << std::hex << read.lastError;
                    // Wine reports the pointer entering the new window, a record that the
                    // backend reads as moving nothing: it changes nothing, whenever it comes.
                    const bool changesNothing = report.type == RawInputType::Mouse && report.mouse.buttonFlags == 0 &&
                                                report.mouse.lastX == 0 && report.mouse.lastY == 0;
                    if (!changesNothing)
                        reports.push_back(report);
                } else {
                    TranslateAndDispatch(message);
                }
            }
            if (reports.size() < expected)
                Sleep(5);
        } while (reports.size() < expected && GetTickCount64() < giveUp);
        return reports;
    }
    HWND window_ = nullptr;
};

std::string Describe(const std::vector<RawInputReport>& reports)
{
    std::string text;
    char line[160];
    for (const RawInputReport& r : reports) {
        if (r.type == RawInputType::Keyboard)
            snprintf(line, sizeof line, "\n  key %#x message %#x", r.keyboard.virtualKey, r.keyboard.message);
        else if (r.type == RawInputType::Mouse)
            snprintf(line, sizeof line, "\n  mouse buttons %#x data %d motion %d,%d", r.mouse.buttonFlags,
                     static_cast<int16_t>(r.mouse.buttonData), int(r.mouse.lastX), int(r.mouse.lastY));
        else
            snprintf(line, sizeof line, "\n  another device");
        text += line;
    }
    return text;
}

TEST_F(RawInputReports, TheWheelKeepsItsSign)
{
    const struct {
        DWORD flags;
        int delta;
        uint16_t rawFlag;
    } cases[] = {
        {MOUSEEVENTF_WHEEL, 120, RI_MOUSE_WHEEL},     {MOUSEEVENTF_WHEEL, -120, RI_MOUSE_WHEEL},
        {MOUSEEVENTF_WHEEL, -360, RI_MOUSE_WHEEL},    {MOUSEEVENTF_HWHEEL, 240, RI_MOUSE_HWHEEL},
        {MOUSEEVENTF_HWHEEL, -120, RI_MOUSE_HWHEEL},
    };
    for (const auto& c : cases) {
        const std::vector<RawInputReport> reports = SendAndRead({Mouse(c.flags, 0, 0, DWORD(c.delta))}, 1);
        ASSERT_EQ(reports.size(), 1u) << "delta " << c.delta << Describe(reports);
        EXPECT_EQ(reports[0].type, RawInputType::Mouse);
        EXPECT_EQ(reports[0].mouse.buttonFlags, c.rawFlag) << "delta " << c.delta;
        EXPECT_EQ(static_cast<int16_t>(reports[0].mouse.buttonData), c.delta);
    }
}

// Focused, every button's press and release reach the program with the motion; read after the
// focus has left, the presses are gone and the releases and the motion stay. (The moves are small:
// Wine, like Windows' pointer acceleration, doubles a sent move of more than 6 counts.)
TEST_F(RawInputReports, ButtonPressesReadWithoutTheFocusAreDroppedAndReleasesKept)
{
    const struct {
        DWORD flags;
        uint16_t focused, background;
    } cases[] = {
        {MOUSEEVENTF_LEFTDOWN, RI_MOUSE_LEFT_BUTTON_DOWN, 0},
        {MOUSEEVENTF_LEFTUP, RI_MOUSE_LEFT_BUTTON_UP, RI_MOUSE_LEFT_BUTTON_UP},
        {MOUSEEVENTF_RIGHTDOWN, RI_MOUSE_RIGHT_BUTTON_DOWN, 0},
        {MOUSEEVENTF_RIGHTUP, RI_MOUSE_RIGHT_BUTTON_UP, RI_MOUSE_RIGHT_BUTTON_UP},
        {MOUSEEVENTF_MIDDLEDOWN, RI_MOUSE_MIDDLE_BUTTON_DOWN, 0},
        {MOUSEEVENTF_MIDDLEUP, RI_MOUSE_MIDDLE_BUTTON_UP, RI_MOUSE_MIDDLE_BUTTON_UP},
        {MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_RIGHTUP, RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_RIGHT_BUTTON_UP,
         RI_MOUSE_RIGHT_BUTTON_UP},
        {MOUSEEVENTF_LEFTUP, RI_MOUSE_LEFT_BUTTON_UP, RI_MOUSE_LEFT_BUTTON_UP},
    };
    for (bool focusLeaves : {false, true}) {
        for (const auto& c : cases) {
            const std::vector<RawInputReport> reports =
                SendAndRead({Mouse(c.flags | MOUSEEVENTF_MOVE, 5, -3)}, 1, focusLeaves);
            ASSERT_EQ(reports.size(), 1u) << std::hex << "flags " << c.flags << (focusLeaves ? " focus left" : "")
                                           << Describe(reports);
            EXPECT_EQ(reports[0].type, RawInputType::Mouse);
            EXPECT_EQ(reports[0].mouse.buttonFlags, focusLeaves ? c.background : c.focused)
                << std::hex << "flags " << c.flags << (focusLeaves ? " focus left" : "");
            EXPECT_EQ(reports[0].mouse.lastX, 5);
            EXPECT_EQ(reports[0].mouse.lastY, -3);
        }
    }
}

// A key goes down for the program only while the window has the focus; its release always
// counts. Generic Shift, Ctrl and Alt take their side from the report.
TEST_F(RawInputReports, KeysGoDownOnlyWithTheFocusAndAlwaysComeUp)
{
    const struct {
        const char* what;
        INPUT input;
        bool focusLeaves;
        uint16_t virtualKey;
        uint32_t message;
        bool down;   // held afterwards in the backend's record
    } steps[] = {
        {"W pressed", Key('W', 0x11), false, 'W', WM_KEYDOWN, true},
        {"W repeated", Key('W', 0x11), false, 'W', WM_KEYDOWN, true},
        {"W let go", Key('W', 0x11, KEYEVENTF_KEYUP), false, 'W', WM_KEYUP, false},
        {"right Shift pressed", Key(VK_SHIFT, 0x36), false, VK_RSHIFT, WM_KEYDOWN, true},
        {"right Shift let go", Key(VK_SHIFT, 0x36, KEYEVENTF_KEYUP), false, VK_RSHIFT, WM_KEYUP, false},
        {"right Ctrl pressed", Key(VK_CONTROL, 0x1D, KEYEVENTF_EXTENDEDKEY), false, VK_RCONTROL, WM_KEYDOWN, true},
        {"right Ctrl let go", Key(VK_CONTROL, 0x1D, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP), false, VK_RCONTROL,
         WM_KEYUP, false},
        {"D pressed", Key('D', 0x20), false, 'D', WM_KEYDOWN, true},
        {"D repeated after the focus left", Key('D', 0x20), true, 'D', 0, true},
        {"D let go after the focus left", Key('D', 0x20, KEYEVENTF_KEYUP), true, 'D', WM_KEYUP, false},
        {"S pressed after the focus left", Key('S', 0x1F), true, 'S', 0, false},
        {"S let go after the focus left", Key('S', 0x1F, KEYEVENTF_KEYUP), true, 'S', WM_KEYUP, false},
        {"left Alt pressed", Key(VK_MENU, 0x38), false, VK_LMENU, WM_SYSKEYDOWN, false},
        {"left Alt let go", Key(VK_MENU, 0x38, KEYEVENTF_KEYUP), false, VK_LMENU, WM_SYSKEYUP, false},
        {"left Alt pressed after the focus left", Key(VK_MENU, 0x38), true, VK_LMENU, 0, false},
        {"left Alt let go after the focus left", Key(VK_MENU, 0x38, KEYEVENTF_KEYUP), true, VK_LMENU, WM_SYSKEYUP,
         false},
    };
    for (const auto& step : steps) {
        const std::vector<RawInputReport> reports = SendAndRead({step.input}, 1, step.focusLeaves);
        ASSERT_EQ(reports.size(), 1u) << step.what << Describe(reports);
        EXPECT_EQ(reports[0].type, RawInputType::Keyboard) << step.what;
        EXPECT_EQ(reports[0].keyboard.virtualKey, step.virtualKey) << std::hex << step.what;
        EXPECT_EQ(reports[0].keyboard.message, step.message) << std::hex << step.what;
        EXPECT_EQ(win32::state.keysDown[step.virtualKey], step.down) << step.what;
    }
}

} // namespace
