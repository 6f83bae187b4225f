#pragma once
// Input contract: raw keyboard / mouse / HID reports in Windows numbering, and XInput controllers.
// ReadRawInput and ReadControllerState are the session journal's (platform/Live.h).
// RegisterRawDevices and their live:: readings are each backend's: Windows:
// platform/win32/Input.cpp (raw input, XInput). Linux: platform/linux/Input.cpp (SDL's events
// and game controllers). Tests: platform/headless/HeadlessInput.cpp (scripted per frame).
#include "platform/Result.h"
#include "platform/Window.h"
#include <cstdint>

struct RawDeviceRegistration {
    uint16_t usagePage;
    uint16_t usage;
    uint32_t flags;                   // RIDEV_* flags
};

// RegisterRawInputDevices for the main window, all entries in one call.
// On failure, the last system error as a result code.
Result RegisterRawDevices(const RawDeviceRegistration* devices, uint32_t count);

enum class RawInputType : uint32_t { Mouse = 0, Keyboard = 1, OtherDevice = 2 };

struct RawKeyboardReport {
    uint16_t virtualKey = 0;
    uint32_t message = 0;             // 0x0100 key down, 0x0101 key up, others (0x0104, 0x0105 ...)
};

struct RawMouseReport {
    uint16_t buttonFlags = 0;
    uint16_t buttonData = 0;          // wheel delta, to be read as signed 16-bit
    int32_t lastX = 0, lastY = 0;     // motion, positive right and down
};

struct RawInputReport {
    RawInputType type = RawInputType::OtherDevice;
    RawKeyboardReport keyboard;
    RawMouseReport mouse;
};

// What became of the data a raw-input message carries. Only Read fills the report: a read
// that came back short, or empty, is dropped even when the system set no error, since its
// last error alone (which may be 0) cannot tell a dropped read from a good one.
struct RawInputRead {
    enum class Outcome { Read, NoBuffer, Incomplete } outcome = Outcome::Incomplete;
    Result lastError = 0;             // Incomplete: the last system error as a result code
};

// Reads the report a raw-input message carries (GetRawInputData: size, buffer, read).
RawInputRead ReadRawInput(const PlatformMessage& message, RawInputReport& report);

// XINPUT_STATE, field for field.
struct ControllerState {
    uint32_t packetNumber = 0;
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0, rightTrigger = 0;
    int16_t thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0;
};

// XInputGetState: 0 on success, any other value (kErrorDeviceNotConnected: no controller in the
// slot) on failure.
uint32_t ReadControllerState(uint32_t userIndex, ControllerState& state);
