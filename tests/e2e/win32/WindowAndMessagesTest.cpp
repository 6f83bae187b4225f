// The main window, its procedure and the message queue of the Win32 backend, and raw-input
// registration, against the real window system (run under Wine in a private X server).
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/win32/Backend.h"
#include "platform/win32/Win32Common.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

struct Recorder {
    std::vector<WindowEvent> events;
    bool defaultProcessing = true;
};

bool Record(void* context, const WindowEvent& event)
{
    auto* recorder = static_cast<Recorder*>(context);
    recorder->events.push_back(event);
    return recorder->defaultProcessing;
}

class MainWindowMessages : public ::testing::Test {
protected:
    void Create(bool popup, int x = 10, int y = 20, int width = 320, int height = 240)
    {
        const MainWindowDesc desc{u"WindowClass", u"Glimmerfen", popup, x, y, width, height};
        CreateMainWindow(desc, &Record, &recorder_);
        ASSERT_NE(win32::MainWindow(), nullptr);
        Drain();
        recorder_.events.clear();
    }
    void TearDown() override
    {
        if (IsWindow(win32::MainWindow()))
            DestroyWindow(win32::MainWindow());
        Drain();
    }
    // Dispatches whatever is queued, the way the main loop does; returns the kinds seen.
    std::vector<PlatformMessage> Drain()
    {
        std::vector<PlatformMessage> seen;
        PlatformMessage message;
        while (PeekNextMessage(message)) {
            seen.push_back(message);
            if (message.kind == MessageKind::Other)
                TranslateAndDispatch(message);
        }
        return seen;
    }
    size_t Count(WindowEventKind kind) const
    {
        size_t n = 0;
        for (const WindowEvent& event : recorder_.events)
            n += event.kind == kind ? 1 : 0;
        return n;
    }
    Recorder recorder_;
};

TEST_F(MainWindowMessages, TitleStyleAndOuterSizeFollowTheDescription)
{
    struct Case { bool popup; int x, y, width, height; };
    const Case cases[] = {{false, 10, 20, 320, 240}, {true, 0, 0, 1426, 600}};
    for (const Case& c : cases) {
        Create(c.popup, c.x, c.y, c.width, c.height);
        HWND window = win32::MainWindow();
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        EXPECT_STREQ(title, L"Glimmerfen");
        wchar_t className[64] = {};
        GetClassNameW(window, className, 64);
        EXPECT_STREQ(className, L"WindowClass");

        const LONG style = GetWindowLongW(window, GWL_STYLE);
        EXPECT_TRUE(style & WS_VISIBLE);
        EXPECT_TRUE(style & WS_SYSMENU);
        EXPECT_EQ((style & WS_POPUP) != 0, c.popup);
        EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, !c.popup) << "a framed window has a caption bar";
        EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

        RECT rect = {};
        GetWindowRect(window, &rect);
        EXPECT_EQ(rect.left, c.x);
        EXPECT_EQ(rect.top, c.y);
        EXPECT_EQ(rect.right - rect.left, c.width) << "the size is the outer size";
        EXPECT_EQ(rect.bottom - rect.top, c.height);
        DestroyWindow(window);
        Drain();
    }
}

TEST_F(MainWindowMessages, KeyDownsReachTheProcedureWithTheirVirtualKey)
{
    Create(false);
    const UINT keys[] = {0x52, 0x76, 0xBC, 0xBE};
    for (UINT key : keys)
        PostMessageW(win32::MainWindow(), WM_KEYDOWN, key, 0);
    PostMessageW(win32::MainWindow(), WM_KEYUP, 0x52, 0);
    Drain();
    std::vector<uint32_t> seen;
    for (const WindowEvent& event : recorder_.events)
        if (event.kind == WindowEventKind::KeyDown)
            seen.push_back(event.virtualKey);
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x52, 0x76, 0xBC, 0xBE}));
    EXPECT_GE(Count(WindowEventKind::Other), 1u) << "the key-up arrives as another message";
}

TEST_F(MainWindowMessages, ClosingTheWindowLeadsToTheDestroyEvent)
{
    // WM_CLOSE is not the program's business: default processing destroys the window.
    Create(false);
    PostMessageW(win32::MainWindow(), WM_CLOSE, 0, 0);
    Drain();
    EXPECT_EQ(Count(WindowEventKind::Destroy), 1u);
    EXPECT_FALSE(IsWindow(win32::MainWindow()));
}

TEST_F(MainWindowMessages, HandledMessagesSkipDefaultProcessing)
{
    Create(false);
    recorder_.defaultProcessing = false;
    PostMessageW(win32::MainWindow(), WM_CLOSE, 0, 0);
    Drain();
    EXPECT_EQ(Count(WindowEventKind::Destroy), 0u);
    EXPECT_TRUE(IsWindow(win32::MainWindow())) << "without default processing WM_CLOSE does nothing";
}

// Losing the activation or the keyboard focus tells the procedure; the menu key (a lone Alt or
// F10) is offered to it, and without default processing opens no menu loop.
TEST_F(MainWindowMessages, FocusLossAndTheMenuKeyReachTheProcedure)
{
    Create(false);
    HWND window = win32::MainWindow();
    const struct {
        const char* what;
        UINT message;
        WPARAM wParam;
        WindowEventKind kind;
    } cases[] = {
        {"deactivated", WM_ACTIVATE, WA_INACTIVE, WindowEventKind::FocusLost},
        {"activated", WM_ACTIVATE, WA_ACTIVE, WindowEventKind::Other},
        {"keyboard focus lost", WM_KILLFOCUS, 0, WindowEventKind::FocusLost},
        {"Alt alone", WM_SYSCOMMAND, SC_KEYMENU, WindowEventKind::MenuKey},
        {"menu key, the low bits set", WM_SYSCOMMAND, SC_KEYMENU | 0x2, WindowEventKind::MenuKey},
        {"minimise", WM_SYSCOMMAND, SC_MINIMIZE, WindowEventKind::Other},
    };
    recorder_.defaultProcessing = false;   // SC_MINIMIZE's default would minimise the window
    for (const auto& c : cases) {
        recorder_.events.clear();
        SendMessageW(window, c.message, c.wParam, 0);
        ASSERT_EQ(recorder_.events.size(), 1u) << c.what;
        EXPECT_EQ(recorder_.events[0].kind, c.kind) << c.what;
    }
}

// While another window has the focus the pointer goes on moving, but no report says so: after a
// focus loss the first absolute mouse record (remote desktop, a virtual machine, a pen tablet)
// starts afresh, where without it the camera would turn by the whole way at once. Any other
// message leaves the tracker where it was.
TEST_F(MainWindowMessages, FocusLossForgetsWhereTheLastAbsoluteMouseRecordWas)
{
    Create(false);
    HWND window = win32::MainWindow();
    const int width = GetSystemMetrics(SM_CXSCREEN);
    ASSERT_GT(width, 0);
    auto absolute = [](LONG x) {
        RAWMOUSE mouse = {};
        mouse.usFlags = MOUSE_MOVE_ABSOLUTE;
        mouse.lLastX = x;
        mouse.lLastY = 0;
        return mouse;
    };
    const struct {
        const char* what;
        UINT message;
        WPARAM wParam;
        LONG motionAfter;   // of a record across the whole screen after the message
    } cases[] = {
        {"deactivated", WM_ACTIVATE, WA_INACTIVE, 0},
        {"keyboard focus lost", WM_KILLFOCUS, 0, 0},
        {"activated", WM_ACTIVATE, WA_ACTIVE, width},
        {"a key", WM_KEYDOWN, 0x41, width},
    };
    recorder_.defaultProcessing = false;
    for (const auto& c : cases) {
        win32::state.absolutePointer = win32::AbsolutePointer{};
        win32::MouseMotion(absolute(0), false, win32::state.absolutePointer);   // the left edge
        SendMessageW(window, c.message, c.wParam, 0);
        const POINT motion = win32::MouseMotion(absolute(65535), false, win32::state.absolutePointer);
        EXPECT_EQ(motion.x, c.motionAfter) << c.what;
        // From there on the records move again.
        EXPECT_EQ(win32::MouseMotion(absolute(0), false, win32::state.absolutePointer).x, -width) << c.what;
    }
}

// A controller unplugged sends no report of its own: the removal notice is what tells the program,
// which then reads the controllers and finds it gone.
TEST_F(MainWindowMessages, ADeviceArrivingOrLeavingReachesTheProcedure)
{
    Create(false);
    PostMessageW(win32::MainWindow(), WM_INPUT_DEVICE_CHANGE, GIDC_REMOVAL, 0);
    PostMessageW(win32::MainWindow(), WM_INPUT_DEVICE_CHANGE, GIDC_ARRIVAL, 0);
    for (const PlatformMessage& message : Drain())
        EXPECT_EQ(message.kind, MessageKind::Other) << "not a raw-input report";
    EXPECT_EQ(Count(WindowEventKind::DeviceChange), 2u);
    ControllerState state;
    for (uint32_t index = 0; index < 4; ++index)
        EXPECT_EQ(ReadControllerState(index, state), 1167u) << "no controller " << index << " here";
}

TEST_F(MainWindowMessages, QuitCarriesItsExitCodeAndOtherMessagesStillArrive)
{
    Create(false);
    PostQuit(7);
    PostMessageW(win32::MainWindow(), WM_KEYDOWN, 0x52, 0);
    const std::vector<PlatformMessage> seen = Drain();
    // The quit message comes once the queue holds nothing else.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().kind, MessageKind::Quit);
    EXPECT_EQ(seen.back().exitCode, 7);
    ASSERT_EQ(Count(WindowEventKind::KeyDown), 1u) << "the key-down posted after the quit is still handled";
    for (const WindowEvent& event : recorder_.events) {
        if (event.kind == WindowEventKind::KeyDown) {
            EXPECT_EQ(event.virtualKey, 0x52u);
        }
    }
}

TEST_F(MainWindowMessages, RawInputRegistrationOfTheFourDevices)
{
    Create(false);
    const RawDeviceRegistration devices[] = {
        {0x01, 0x02, 0x30}, {0x01, 0x06, 0}, {0x01, 0x05, 0x2000}, {0x01, 0x04, 0x2000}};
    ASSERT_EQ(RegisterRawDevices(devices, 4), 0);

    UINT count = 0;
    GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE));
    std::vector<RAWINPUTDEVICE> registered(count);
    ASSERT_EQ(GetRegisteredRawInputDevices(registered.data(), &count, sizeof(RAWINPUTDEVICE)), count);
    ASSERT_EQ(count, 4u);
    for (const RAWINPUTDEVICE& device : registered) {
        EXPECT_EQ(device.hwndTarget, win32::MainWindow()) << "usage " << device.usUsage;
        EXPECT_EQ(device.usUsagePage, 0x01);
        if (device.usUsage == 0x02) {
            EXPECT_EQ(device.dwFlags, 0x30u) << "the mouse asks for no legacy messages";
        }
        if (device.usUsage == 0x05 || device.usUsage == 0x04) {
            EXPECT_EQ(device.dwFlags, static_cast<DWORD>(RIDEV_DEVNOTIFY)) << "usage " << device.usUsage;
        }
    }
}

TEST_F(MainWindowMessages, RefusedRegistrationReturnsTheSystemErrorAsAResultCode)
{
    Create(false);
    // Removing a device while naming a target window is invalid.
    const RawDeviceRegistration invalid[] = {{0x01, 0x06, 0x1}};
    const Result result = RegisterRawDevices(invalid, 1);
    EXPECT_LT(result, 0);
    EXPECT_EQ(static_cast<uint32_t>(result) & 0xFFFF0000u, 0x80070000u) << std::hex << result;
}

TEST(SidedVirtualKey, GenericShiftCtrlAndAltTakeTheirSideAndNothingElseChanges)
{
    const struct {
        USHORT virtualKey, makeCode, flags, sided;
    } cases[] = {
        {VK_SHIFT, 0x2A, RI_KEY_MAKE, VK_LSHIFT},      {VK_SHIFT, 0x2A, RI_KEY_BREAK, VK_LSHIFT},
        {VK_SHIFT, 0x36, RI_KEY_MAKE, VK_RSHIFT},      {VK_SHIFT, 0x36, RI_KEY_BREAK, VK_RSHIFT},
        {VK_CONTROL, 0x1D, RI_KEY_MAKE, VK_LCONTROL},  {VK_CONTROL, 0x1D, RI_KEY_E0, VK_RCONTROL},
        {VK_CONTROL, 0x1D, RI_KEY_E0 | RI_KEY_BREAK, VK_RCONTROL},
        {VK_MENU, 0x38, RI_KEY_MAKE, VK_LMENU},        {VK_MENU, 0x38, RI_KEY_E0, VK_RMENU},
        {VK_MENU, 0x38, RI_KEY_BREAK, VK_LMENU},
        // Keys that are not generic keep their code, E0 or not, sided ones included.
        {'W', 0x11, RI_KEY_MAKE, 'W'},                 {VK_INSERT, 0x52, RI_KEY_E0, VK_INSERT},
        {VK_LSHIFT, 0x36, RI_KEY_MAKE, VK_LSHIFT},     {VK_RCONTROL, 0x1D, RI_KEY_MAKE, VK_RCONTROL},
        {VK_RETURN, 0x1C, RI_KEY_E0, VK_RETURN},       {VK_SPACE, 0x39, RI_KEY_MAKE, VK_SPACE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::SidedVirtualKey(c.virtualKey, c.makeCode, c.flags), c.sided)
            << std::hex << "vkey " << c.virtualKey << " make " << c.makeCode << " flags " << c.flags;
}

TEST_F(MainWindowMessages, UnreadableRawInputIsAFailureNotACrash)
{
    Create(false);
    MSG bogus = {};
    bogus.hwnd = win32::MainWindow();
    bogus.message = WM_INPUT;
    bogus.lParam = 0x1234;   // no such raw-input handle
    PlatformMessage message;
    message.kind = MessageKind::RawInput;
    std::memcpy(message.native, &bogus, sizeof bogus);
    RawInputReport report;
    EXPECT_EQ(ReadRawInput(message, report).outcome, RawInputRead::Outcome::Incomplete);
}

} // namespace
