#include "input/RawInput.h"
#include "platform/System.h"
#include "shell/DebugConsole.h"
#include <iterator>

namespace {

// Usage page, usage, flags. The mouse goes without legacy messages; the keyboard keeps them
// because the window procedure acts on ordinary key-down messages. Game pads and joysticks also
// announce their arrival and removal: an unplugged one sends no report that would poll it.
constexpr uint32_t kNoLegacy = 0x30, kDeviceNotify = 0x2000;
constexpr RawDeviceRegistration kDevices[] = {
    {0x01, 0x02, kNoLegacy},       // mouse
    {0x01, 0x06, 0x00},            // keyboard
    {0x01, 0x05, kDeviceNotify},   // game pad
    {0x01, 0x04, kDeviceNotify},   // joystick
};

constexpr uint32_t kKeyDown = 0x0100;
constexpr uint32_t kKeyUp = 0x0101;
constexpr uint32_t kSystemKeyUp = 0x0105;   // a key let go while Alt is down, or Alt itself
constexpr uint16_t kWheelFlag = 0x0400;

int32_t ClockNow() { return static_cast<int32_t>(ElapsedClockMs()); }

void PollControllers(InputState& input, int32_t clockMs)
{
    for (GamepadState& pad : input.gamepads)
        pad.Poll(clockMs);
}

} // namespace

void MouseMotion::Close()
{
    deltaX = totalX - previousX;
    previousX = totalX;
    deltaY = totalY - previousY;
    previousY = totalY;
    deltaWheel = totalWheel - previousWheel;
    previousWheel = totalWheel;
}

Result RegisterInput(InputState& input, const GameConfig& config, DebugConsole& console)
{
    console.Write(u"Initializing RID objects... ");
    const Result registered = RegisterRawDevices(kDevices, static_cast<uint32_t>(std::size(kDevices)));
    if (Failed(registered)) {
        console.WriteFailure(registered);
        return registered;
    }
    for (uint8_t index = 0; index < input.gamepads.size(); ++index) {
        GamepadState& pad = input.gamepads[index];
        pad.userIndex = index;
        pad.connected = false;
        ControllerState discarded;
        if (ReadControllerState(index, discarded) == 0)
            pad.connected = true;
    }
    console.Write(u"done\n");
    input.table.BindKeys(config);
    return 0;
}

void ApplyRawInput(InputState& input, const RawInputReport& report, int32_t clockMs)
{
    switch (report.type) {
    case RawInputType::Keyboard:
        // A system-key press (0x0104) is not a press, but a system-key release is a release: W let
        // go while Alt is down would otherwise stay down. Anything else leaves the records alone,
        // and so does the release of a key that is not down.
        if (report.keyboard.message == kKeyDown)
            input.table.PressKey(report.keyboard.virtualKey, clockMs);
        else if (report.keyboard.message == kKeyUp || report.keyboard.message == kSystemKeyUp)
            input.table.ReleaseKey(report.keyboard.virtualKey);
        break;
    case RawInputType::Mouse: {
        const RawMouseReport& mouse = report.mouse;
        input.table.ApplyMouseButtons(mouse.buttonFlags, clockMs);
        // Motion counts as relative whatever the report claims.
        input.mouse.totalX += static_cast<float>(mouse.lastX);
        input.mouse.totalY += static_cast<float>(mouse.lastY);
        if (mouse.buttonFlags & kWheelFlag)
            input.mouse.totalWheel += static_cast<float>(static_cast<int16_t>(mouse.buttonData));
        break;
    }
    case RawInputType::OtherDevice:
        PollControllers(input, clockMs);
        break;
    }
}

Result HandleRawInputMessage(InputState& input, const PlatformMessage& message)
{
    RawInputReport report;
    const RawInputRead read = ReadRawInput(message, report);
    switch (read.outcome) {
    case RawInputRead::Outcome::NoBuffer:
        return 0;                  // dropped
    case RawInputRead::Outcome::Incomplete:
        return read.lastError;     // dropped; the code goes back to the pump, which ignores it
    case RawInputRead::Outcome::Read:
        break;
    }
    ApplyRawInput(input, report, ClockNow());
    return 0;
}

void CloseInputFrame(InputState& input)
{
    input.mouse.Close();
    input.table.EndFrame();
    // Connected controllers advance; so does one that was just unplugged, whose buttons its last
    // poll let go and which must reach Up. Any other absent controller has nothing but Up buttons.
    for (GamepadState& pad : input.gamepads)
        pad.EndFrame();
}

void PollAllControllers(InputState& input)
{
    PollControllers(input, ClockNow());
}

void ReleaseEverythingDown(InputState& input)
{
    input.table.ReleaseAllDown();
    // A controller's reports stop too; a stick let go meanwhile would keep its last value.
    for (GamepadState& pad : input.gamepads)
        if (pad.connected)
            pad.LetGo();
}
