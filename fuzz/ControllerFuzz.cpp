// Controller reports with any state, plugged and unplugged at any moment (also in the middle of
// a press), polled through the raw-input handler as a game-pad report, with frame ends between.
// After a poll a controller is connected exactly when it was found, its sticks read finite values
// within -1 … 1, and its buttons and triggers show what the report said; every button is always
// in one of its four states.
#include "FuzzCheck.h"
#include "input/InputState.h"
#include "input/RawInput.h"
#include "platform/headless/Headless.h"
#include <array>
#include <memory>
#include <optional>

using fuzz::Require;

namespace {

bool Within(float v) { return std::isfinite(v) && v >= -1.0f && v <= 1.0f; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (uint32_t i = 0; i < 4; ++i)
        headless::SetController(i, std::nullopt);
    fuzz::Bytes bytes(data, size);
    auto input = std::make_unique<InputState>();
    for (uint8_t i = 0; i < 4; ++i)
        input->gamepads[i].userIndex = i;
    std::array<std::optional<ControllerState>, 4> plugged;
    int32_t clock = 0;
    while (!bytes.Empty()) {
        const uint8_t op = bytes.Take<uint8_t>();
        const uint32_t index = (op >> 2) & 3;
        switch (op & 3) {
        case 0: {   // plug in (or change what it reads)
            ControllerState state;
            state.packetNumber = bytes.Take<uint32_t>();
            state.buttons = bytes.Take<uint16_t>();
            state.leftTrigger = bytes.Take<uint8_t>();
            state.rightTrigger = bytes.Take<uint8_t>();
            state.thumbLX = bytes.Take<int16_t>();
            state.thumbLY = bytes.Take<int16_t>();
            state.thumbRX = bytes.Take<int16_t>();
            state.thumbRY = bytes.Take<int16_t>();
            plugged[index] = state;
            headless::SetController(index, state);
            break;
        }
        case 1:   // unplug
            plugged[index].reset();
            headless::SetController(index, std::nullopt);
            break;
        case 2: {   // a game-pad report: all four are polled
            RawInputReport report;
            report.type = RawInputType::OtherDevice;
            clock += bytes.Take<uint8_t>();
            ApplyRawInput(*input, report, clock);
            for (size_t i = 0; i < 4; ++i) {
                const GamepadState& pad = input->gamepads[i];
                Require(pad.connected == plugged[i].has_value(), "connected exactly when found");
                if (!plugged[i])
                    continue;
                for (const StickAxis* axis : {&pad.leftX, &pad.leftY, &pad.rightX, &pad.rightY})
                    Require(Within(axis->delta), "stick within -1 ... 1");
                for (size_t b = 0; b < pad.buttons.size(); ++b) {
                    const InputButton& button = pad.buttons[b];
                    const bool down = button.code != 0 ? (plugged[i]->buttons & button.code) != 0
                                      : b == static_cast<size_t>(GamepadButton::LeftTrigger) ? plugged[i]->leftTrigger > 0
                                                                                               : plugged[i]->rightTrigger > 0;
                    Require(down ? button.Down() : !button.Down(), "a button shows the report");
                }
            }
            break;
        }
        default:
            CloseInputFrame(*input);
            break;
        }
        for (const GamepadState& pad : input->gamepads)
            for (const InputButton& button : pad.buttons)
                Require(fuzz::ValidState(button), "controller button in one of four states");
    }
    return 0;
}
