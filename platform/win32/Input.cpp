// Raw keyboard, mouse and HID reports (RegisterRawInputDevices / GetRawInputData) and
// XInput 9.1.0 controllers. Implements platform/Input.h.
#include "platform/Input.h"
#include "platform/Live.h"
#include "platform/win32/Backend.h"
#include "platform/win32/RawMouse.h"
#include "platform/win32/Win32Common.h"
#include <xinput.h>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

Result RegisterRawDevices(const RawDeviceRegistration* devices, uint32_t count)
{
    std::vector<RAWINPUTDEVICE> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        entries[i].usUsagePage = devices[i].usagePage;
        entries[i].usUsage = devices[i].usage;
        entries[i].dwFlags = devices[i].flags;
        entries[i].hwndTarget = win32::MainWindow();
    }
    if (!RegisterRawInputDevices(entries.data(), count, sizeof(RAWINPUTDEVICE)))
        return ResultFromSystemError(GetLastError());
    return 0;
}

USHORT win32::SidedVirtualKey(USHORT virtualKey, USHORT makeCode, USHORT flags)
{
    const bool e0 = (flags & RI_KEY_E0) != 0;
    switch (virtualKey) {
    case VK_SHIFT:
        return makeCode == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL:
        return e0 ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return e0 ? VK_RMENU : VK_LMENU;
    default:
        return virtualKey;
    }
}

bool win32::TakeLostKeyRelease(MSG& message)
{
    static const bool underWine = RunningUnderWine();
    if (!underWine || win32::state.keysDown.none())
        return false;
    for (size_t key = 0; key < win32::state.keysDown.size(); ++key) {
        // Wine keeps one state for both Shift keys, under the left one's code: the right one is
        // down while the generic Shift is.
        const int asked = key == VK_RSHIFT ? VK_SHIFT : static_cast<int>(key);
        if (win32::state.keysDown[key] && !(GetAsyncKeyState(asked) & 0x8000)) {
            win32::state.keysDown[key] = false;
            message = MSG{};
            message.hwnd = MainWindow();
            message.message = kLostKeyRelease;
            message.wParam = key;
            return true;
        }
    }
    return false;
}

RawInputRead live::ReadRawInput(const PlatformMessage& message, RawInputReport& report)
{
    MSG msg;
    std::memcpy(&msg, message.native, sizeof msg);
    if (msg.message == win32::kLostKeyRelease) {
        report = RawInputReport{};
        report.type = RawInputType::Keyboard;
        report.keyboard = {static_cast<uint16_t>(msg.wParam), WM_KEYUP};
        return {RawInputRead::Outcome::Read, 0};
    }
    const HRAWINPUT handle = reinterpret_cast<HRAWINPUT>(msg.lParam);

    UINT size = 0;
    GetRawInputData(handle, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER));
    // A RAWINPUT is the largest report the program reads; HID reports may be longer. Zeroed, so
    // a report shorter than a RAWINPUT reads zeros past its end.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size < sizeof(RAWINPUT) ? sizeof(RAWINPUT) : size]());
    if (!buffer)
        return {RawInputRead::Outcome::NoBuffer, 0};
    // An empty read matches an announced size of 0 but carries no header: it is as short as any.
    const UINT read = GetRawInputData(handle, RID_INPUT, buffer.get(), &size, sizeof(RAWINPUTHEADER));
    if (read != size || read < sizeof(RAWINPUTHEADER))
        return {RawInputRead::Outcome::Incomplete, ResultFromSystemError(GetLastError())};

    RAWINPUT input;
    std::memcpy(&input, buffer.get(), sizeof input);
    report = RawInputReport{};
    // Raw input comes only while the window has the keyboard focus, but reports queued before the
    // focus left are read after the window has heard of it (the focus change is a sent message,
    // handled first): the auto-repeated key-down of a key held across Alt+Tab would hold it again,
    // with no release to follow. Read without the focus, a report keeps its releases and motion
    // and loses its presses.
    const bool focused = GetFocus() == win32::MainWindow();
    static const bool underWine = win32::RunningUnderWine();
    switch (input.header.dwType) {
    case RIM_TYPEKEYBOARD:
        report.type = RawInputType::Keyboard;
        report.keyboard.virtualKey = win32::SidedVirtualKey(input.data.keyboard.VKey, input.data.keyboard.MakeCode,
                                                            input.data.keyboard.Flags);
        report.keyboard.message = input.data.keyboard.Message;
        if (!focused && (report.keyboard.message == WM_KEYDOWN || report.keyboard.message == WM_SYSKEYDOWN))
            report.keyboard.message = 0;   // a value that changes nothing
        if (report.keyboard.virtualKey < win32::state.keysDown.size()) {
            if (report.keyboard.message == WM_KEYDOWN)
                win32::state.keysDown[report.keyboard.virtualKey] = true;
            else if (report.keyboard.message == WM_KEYUP || report.keyboard.message == WM_SYSKEYUP)
                win32::state.keysDown[report.keyboard.virtualKey] = false;
        }
        break;
    case RIM_TYPEMOUSE: {
        report.type = RawInputType::Mouse;
        report.mouse.buttonFlags = input.data.mouse.usButtonFlags;
        if (!focused)
            report.mouse.buttonFlags &= static_cast<uint16_t>(~(RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_RIGHT_BUTTON_DOWN |
                                                                RI_MOUSE_MIDDLE_BUTTON_DOWN | RI_MOUSE_BUTTON_4_DOWN |
                                                                RI_MOUSE_BUTTON_5_DOWN));
        report.mouse.buttonData = input.data.mouse.usButtonData;
        const POINT motion = win32::MouseMotion(input.data.mouse, underWine, win32::state.absolutePointer);
        report.mouse.lastX = motion.x;
        report.mouse.lastY = motion.y;
        break;
    }
    default:
        report.type = RawInputType::OtherDevice;
        break;
    }
    return {RawInputRead::Outcome::Read, 0};
}

uint32_t live::ReadControllerState(uint32_t userIndex, ControllerState& state)
{
    XINPUT_STATE native = {};
    const DWORD result = XInputGetState(userIndex, &native);
    if (result != ERROR_SUCCESS)
        return result;
    state.packetNumber = native.dwPacketNumber;
    state.buttons = native.Gamepad.wButtons;
    state.leftTrigger = native.Gamepad.bLeftTrigger;
    state.rightTrigger = native.Gamepad.bRightTrigger;
    state.thumbLX = native.Gamepad.sThumbLX;
    state.thumbLY = native.Gamepad.sThumbLY;
    state.thumbRX = native.Gamepad.sThumbRX;
    state.thumbRY = native.Gamepad.sThumbRY;
    return 0;
}
