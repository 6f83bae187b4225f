#include "input/InputTable.h"
#include "shell/GameConfig.h"

namespace {

InputButton Key(const char* name, uint16_t code)
{
    InputButton button;
    button.kind = ButtonKind::Key;
    button.name = name;
    button.code = code;
    return button;
}

InputButton MouseButton(const char* name, uint16_t releaseFlag, uint16_t pressFlag)
{
    InputButton button;
    button.kind = ButtonKind::MouseButton;
    button.name = name;
    button.code = releaseFlag;
    button.pressFlag = pressFlag;
    return button;
}

} // namespace

InputTable::InputTable()
    : keyEnter(Key("Enter", 0x0D)), keyEscape(Key("Escape", 0x1B)), keyShift(Key("Shift", 0xA0)),
      keyCtrl(Key("Ctrl", 0xA2)), keyAlt(Key("Alt", 0xA4)), keySpace(Key("Space", 0x20)),
      mouseLeft(MouseButton("Left Mouse Button", 0x0002, 0x0001)),
      mouseMiddle(MouseButton("Middle Mouse Button", 0x0020, 0x0010)),
      mouseRight(MouseButton("Right Mouse Button", 0x0008, 0x0004))
{
}

void InputTable::BindKeys(const GameConfig& config)
{
    const struct {
        InputButton InputTable::*record;
        const char* name;
        int32_t value;
    } bindings[] = {
        {&InputTable::keyForward, "W", config.kForward},  {&InputTable::keyBackward, "S", config.kBackward},
        {&InputTable::keyLeft, "A", config.kLeft},        {&InputTable::keyRight, "D", config.kRight},
        {&InputTable::keySprint, "Shift", config.kSprint}, {&InputTable::keyJump, "Space", config.kJump},
        {&InputTable::keyAction, "E", config.kAction},
    };
    for (const auto& binding : bindings) {
        InputButton& button = this->*binding.record;
        button.name = binding.name;
        button.code = static_cast<uint16_t>(static_cast<uint32_t>(binding.value) & 0xFFFFu);
    }
}

void InputTable::PressKey(uint16_t virtualKey, int32_t clockMs)
{
    for (auto record : kKeyList)
        if ((this->*record).code == virtualKey)
            (this->*record).Press(clockMs);
}

void InputTable::ReleaseKey(uint16_t virtualKey)
{
    for (auto record : kKeyList)
        if ((this->*record).code == virtualKey && (this->*record).Down())
            (this->*record).Release();
}

void InputTable::ApplyMouseButtons(uint16_t buttonFlags, int32_t clockMs)
{
    for (auto record : kMouseButtonList) {
        InputButton& button = this->*record;
        if (buttonFlags & button.pressFlag)
            button.Press(clockMs);
        else if (buttonFlags & button.code)
            button.Release();
    }
}

void InputTable::ReleaseAllDown()
{
    for (auto record : kMouseButtonList)
        if ((this->*record).Down())
            (this->*record).Release();
    for (auto record : kKeyList)
        if ((this->*record).Down())
            (this->*record).Release();
}

void InputTable::EndFrame()
{
    for (auto record : kMouseButtonList)
        (this->*record).EndFrame();
    for (auto record : kKeyList)
        (this->*record).EndFrame();
}
