// Device registration, the report a raw-input message carries, and game controllers with SDL's
// game-controller interface mapped onto XInput's state record. Implements platform/Input.h.
#include "platform/Input.h"
#include "platform/Live.h"
#include "platform/linux/Backend.h"
#include "platform/linux/Controllers.h"
#include "platform/linux/LinuxCommon.h"
#include "platform/linux/Messages.h"

namespace {

constexpr uint32_t kErrorInvalidParameter = 87, kErrorInvalidWindowHandle = 1400;
constexpr uint32_t kErrorBadArguments = 160;

using linux_backend::ControllerSlot;
using linux_backend::state;

void Open(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex))
        return;
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const ControllerSlot& slot : state.controllers)
        if (slot.controller && slot.instance == instance)
            return;
    for (ControllerSlot& slot : state.controllers) {
        if (slot.controller)
            continue;
        slot.controller = SDL_GameControllerOpen(deviceIndex);
        if (slot.controller) {
            slot.instance = instance;
            slot.last = ControllerState{};
        }
        return;
    }
}

void Close(SDL_JoystickID instance)
{
    for (ControllerSlot& slot : state.controllers) {
        if (slot.controller && slot.instance == instance) {
            SDL_GameControllerClose(slot.controller);
            slot = ControllerSlot{};
        }
    }
}

// XInput's triggers run 0 to 255, SDL's 0 to 32767.
uint8_t Trigger(Sint16 value) { return static_cast<uint8_t>(value <= 0 ? 0 : (value * 255 + 16383) / 32767); }

// SDL's vertical axes grow downward, XInput's upward.
int16_t Upward(Sint16 value) { return static_cast<int16_t>(value == -32768 ? 32767 : -value); }

constexpr struct {
    SDL_GameControllerButton button;
    uint16_t mask;
} kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
    {SDL_CONTROLLER_BUTTON_START, 0x0010},      {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
    {SDL_CONTROLLER_BUTTON_A, 0x1000},          {SDL_CONTROLLER_BUTTON_B, 0x2000},
    {SDL_CONTROLLER_BUTTON_X, 0x4000},          {SDL_CONTROLLER_BUTTON_Y, 0x8000},
};

} // namespace

namespace linux_backend {

void OpenPresentControllers()
{
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        Open(i);
}

bool HandleControllerEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        Open(event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        Close(event.cdevice.which);
        return true;
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEREMAPPED:
        return true;
    default:
        return false;
    }
}

} // namespace linux_backend

Result RegisterRawDevices(const RawDeviceRegistration* devices, uint32_t count)
{
    if (!devices || count == 0)
        return ResultFromSystemError(kErrorInvalidParameter);
    // Reports go to the main window; without one there is nothing to register with.
    if (!linux_backend::MainWindow())
        return ResultFromSystemError(kErrorInvalidWindowHandle);
    // SDL reports every device of the window once video is up; only the controllers need opening.
    linux_backend::OpenPresentControllers();
    return 0;
}

RawInputRead live::ReadRawInput(const PlatformMessage& message, RawInputReport& report)
{
    const linux_backend::NativeMessage& native = linux_backend::NativeOf(message);
    if (message.kind != MessageKind::RawInput || native.what != linux_backend::NativeMessage::What::RawInput)
        return {RawInputRead::Outcome::Incomplete, ResultFromSystemError(6)};   // ERROR_INVALID_HANDLE
    report = native.report;
    return {RawInputRead::Outcome::Read, 0};
}

uint32_t live::ReadControllerState(uint32_t userIndex, ControllerState& state)
{
    if (userIndex >= linux_backend::state.controllers.size())
        return kErrorBadArguments;
    ControllerSlot& slot = linux_backend::state.controllers[userIndex];
    if (!slot.controller || !SDL_GameControllerGetAttached(slot.controller))
        return kErrorDeviceNotConnected;
    SDL_GameController* pad = slot.controller;
    ControllerState read;
    for (const auto& entry : kButtons)
        if (SDL_GameControllerGetButton(pad, entry.button))
            read.buttons |= entry.mask;
    read.leftTrigger = Trigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    read.rightTrigger = Trigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    read.thumbLX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    read.thumbLY = Upward(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    read.thumbRX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    read.thumbRY = Upward(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    // XInput's packet number changes exactly when the state does.
    read.packetNumber = slot.last.packetNumber;
    const bool changed = read.buttons != slot.last.buttons || read.leftTrigger != slot.last.leftTrigger ||
                         read.rightTrigger != slot.last.rightTrigger || read.thumbLX != slot.last.thumbLX ||
                         read.thumbLY != slot.last.thumbLY || read.thumbRX != slot.last.thumbRX ||
                         read.thumbRY != slot.last.thumbRY;
    if (changed)
        ++read.packetNumber;
    slot.last = read;
    state = read;
    return 0;
}
