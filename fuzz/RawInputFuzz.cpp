// The raw-input handler with any records in any number: every field of a keyboard or mouse
// report (and report types the platform never sends), cut short wherever the input ends, with
// the end of a frame between them. Every button must be in one of its four states, a key or
// mouse button must show the press or release its last report gave (a release of a key that was
// not down leaves it as it was), and the motion totals and deltas must stay finite.
#include "FuzzCheck.h"
#include "input/InputState.h"
#include "input/RawInput.h"
#include "platform/headless/Headless.h"
#include <memory>

using fuzz::Require;

namespace {

void CheckAll(const InputState& input)
{
    for (auto record : InputTable::kKeyList)
        Require(fuzz::ValidState(input.table.*record), "key in one of four states");
    for (auto record : InputTable::kMouseButtonList)
        Require(fuzz::ValidState(input.table.*record), "mouse button in one of four states");
    const MouseMotion& m = input.mouse;
    for (float v : {m.totalX, m.totalY, m.totalWheel, m.deltaX, m.deltaY, m.deltaWheel})
        Require(std::isfinite(v), "mouse motion finite");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Bytes bytes(data, size);
    auto input = std::make_unique<InputState>();
    int32_t clock = 0;
    while (!bytes.Empty()) {
        const uint8_t op = bytes.Take<uint8_t>();
        if (op % 8 == 0) {
            CloseInputFrame(*input);
            CheckAll(*input);
            continue;
        }
        RawInputReport report;
        report.type = static_cast<RawInputType>(bytes.Take<uint32_t>() % 4);   // 3: a type the platform never sends
        report.keyboard.virtualKey = bytes.Take<uint16_t>();
        report.keyboard.message = bytes.Take<uint32_t>();
        report.mouse.buttonFlags = bytes.Take<uint16_t>();
        report.mouse.buttonData = bytes.Take<uint16_t>();
        report.mouse.lastX = bytes.Take<int32_t>();
        report.mouse.lastY = bytes.Take<int32_t>();
        clock += bytes.Take<uint8_t>();
        const InputTable before = input->table;
        ApplyRawInput(*input, report, clock);

        if (report.type == RawInputType::Keyboard && (report.keyboard.message == 0x0100 || report.keyboard.message == 0x0101))
            for (auto record : InputTable::kKeyList) {
                const InputButton& key = input->table.*record;
                if (key.code != report.keyboard.virtualKey)
                    continue;
                const InputButton& was = before.*record;
                if (report.keyboard.message == 0x0100)
                    Require(key.Down(), "a key shows its last report");
                else
                    Require(was.Down() ? key.state == ButtonState::Released : key.state == was.state,
                            "a key shows its last report");
            }
        if (report.type == RawInputType::Mouse)
            for (auto record : InputTable::kMouseButtonList) {
                const InputButton& button = input->table.*record;
                if (report.mouse.buttonFlags & button.pressFlag)
                    Require(button.Down(), "a pressed mouse button is down");
                else if (report.mouse.buttonFlags & button.code)
                    Require(button.state == ButtonState::Released, "a released mouse button is released");
            }
        CheckAll(*input);
    }
    return 0;
}
