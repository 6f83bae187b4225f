// Input contract (platform/Input.h) on the headless machine: scripted raw-input reports and controllers.
#include "platform/Input.h"
#include "platform/Live.h"
#include "platform/headless/HeadlessState.h"

using headless::ScriptedEvent;
using headless::detail::state;

namespace headless {
void SetController(uint32_t index, std::optional<ControllerState> controller)
{
    // An index of 4 or more is ignored. Passing nullopt unplugs the controller, which
    // ReadControllerState then reports as not connected.
    if (index < 4)
        state().controllers[index] = controller;
}
std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> RegisteredDevices() { return state().devices; }
} // namespace headless

Result RegisterRawDevices(const RawDeviceRegistration* devices, uint32_t count)
{
    // The scripted failure is taken before anything is stored, so a failed call leaves the device
    // list as it was.
    if (auto failure = headless::TakeFailure("RegisterRawDevices"))
        return *failure;
    // Registrations pile up in call order; registering the same device twice lists it twice.
    for (uint32_t i = 0; i < count; ++i)
        state().devices.emplace_back(devices[i].usagePage, devices[i].usage, devices[i].flags);
    return 0;
}

RawInputRead live::ReadRawInput(const PlatformMessage& message, RawInputReport& report)
{
    const ScriptedEvent* event = headless::detail::EventOf(message);
    if (!event || event->kind == ScriptedEvent::Kind::RawInputWithoutBuffer)
        return {RawInputRead::Outcome::NoBuffer, 0};
    // The scripted code goes back to the caller, and report keeps whatever it held before.
    if (event->kind == ScriptedEvent::Kind::UnreadableRawInput)
        return {RawInputRead::Outcome::Incomplete, event->readResult};
    report = event->report;
    return {RawInputRead::Outcome::Read, 0};
}

uint32_t live::ReadControllerState(uint32_t userIndex, ControllerState& controller)
{
    if (auto failure = headless::TakeFailure("ReadControllerState"))
        return static_cast<uint32_t>(*failure);
    if (userIndex >= 4 || !state().controllers[userIndex])
        return kErrorDeviceNotConnected;
    controller = *state().controllers[userIndex];
    return 0;
}
