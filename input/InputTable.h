#pragma once
// The keyboard and mouse-button records, and the two lists the raw-input handler walks.
#include "input/InputButton.h"
#include <array>

struct GameConfig;

struct InputTable {
    InputTable();

    InputButton keyEnter, keyEscape, keyShift, keyCtrl, keyAlt, keySpace;
    // Bound from the configuration by BindKeys; empty name and code 0 until then.
    InputButton keyForward, keyBackward, keyLeft, keyRight, keySprint, keyJump, keyAction;
    InputButton mouseLeft, mouseMiddle, mouseRight;

    // Lists as member pointers, so a table stays valid when it is copied or moved.
    static constexpr std::array<InputButton InputTable::*, 13> kKeyList{
        &InputTable::keyEnter,   &InputTable::keyEscape,   &InputTable::keyShift, &InputTable::keyCtrl,
        &InputTable::keyAlt,     &InputTable::keySpace,    &InputTable::keyForward,
        &InputTable::keyBackward, &InputTable::keyLeft,    &InputTable::keyRight,
        &InputTable::keySprint,  &InputTable::keyJump,     &InputTable::keyAction};
    static constexpr std::array<InputButton InputTable::*, 3> kMouseButtonList{
        &InputTable::mouseLeft, &InputTable::mouseMiddle, &InputTable::mouseRight};

    // The configured values may be wider than a key code: only their low 16 bits count.
    void BindKeys(const GameConfig& config);

    // Every record with this code changes (left Shift drives both keyShift and keySprint).
    void PressKey(uint16_t virtualKey, int32_t clockMs);
    // A key that is not down stays as it is. Its press may never have been a press: Alt+W sends
    // W's key-down as a system key, which presses nothing, and its key-up as a system key, which
    // releases. A frame of Released would read as active, and the player would take a step.
    void ReleaseKey(uint16_t virtualKey);
    // Press wins over release when one report carries both flags of a button.
    void ApplyMouseButtons(uint16_t buttonFlags, int32_t clockMs);
    // Every key and mouse button a frame on: Pressed becomes Held, Released becomes Up.
    void EndFrame();
    // Every key and mouse button that is down goes through Released to Up, as if let go.
    void ReleaseAllDown();
};
