// The scancode-to-virtual-key table of the Linux backend: every key of a full-size keyboard
// (the keys the input display draws and every key config.ini can bind), plus the common media
// and browser keys. Implements platform/linux/VirtualKeys.h.
#include "platform/linux/VirtualKeys.h"
#include <array>

namespace linux_backend {

namespace {

// Translates SDL scancodes to Windows virtual-key codes. VirtualKeyOf first searches the keypad
// list, where the answer depends on Num Lock, and then reads an array that Lookup builds once from
// kTable, in which unlisted keys are 0. WindowMessageKey takes such a code and replaces the sided
// modifiers with their generic codes. Nothing here changes after the array is built, so the same
// arguments give the same answer.
struct Entry {
    SDL_Scancode scancode;
    uint16_t virtualKey;
};

// The order of the entries does not matter as long as each scancode appears once. Codes do repeat:
// Return and keypad Enter are both 0x0D, and the backslash and the non-US hash key are both 0xDC,
// so the table cannot be turned round to find the one key behind a code. The keypad's digits and
// decimal point belong in kKeypad, which is searched first and would hide an entry here.
constexpr Entry kTable[] = {
    // Letters and digits: Windows uses their ASCII capitals.
    {SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_B, 'B'}, {SDL_SCANCODE_C, 'C'}, {SDL_SCANCODE_D, 'D'},
    {SDL_SCANCODE_E, 'E'}, {SDL_SCANCODE_F, 'F'}, {SDL_SCANCODE_G, 'G'}, {SDL_SCANCODE_H, 'H'},
    {SDL_SCANCODE_I, 'I'}, {SDL_SCANCODE_J, 'J'}, {SDL_SCANCODE_K, 'K'}, {SDL_SCANCODE_L, 'L'},
    {SDL_SCANCODE_M, 'M'}, {SDL_SCANCODE_N, 'N'}, {SDL_SCANCODE_O, 'O'}, {SDL_SCANCODE_P, 'P'},
    {SDL_SCANCODE_Q, 'Q'}, {SDL_SCANCODE_R, 'R'}, {SDL_SCANCODE_S, 'S'}, {SDL_SCANCODE_T, 'T'},
    {SDL_SCANCODE_U, 'U'}, {SDL_SCANCODE_V, 'V'}, {SDL_SCANCODE_W, 'W'}, {SDL_SCANCODE_X, 'X'},
    {SDL_SCANCODE_Y, 'Y'}, {SDL_SCANCODE_Z, 'Z'},
    {SDL_SCANCODE_1, '1'}, {SDL_SCANCODE_2, '2'}, {SDL_SCANCODE_3, '3'}, {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'}, {SDL_SCANCODE_6, '6'}, {SDL_SCANCODE_7, '7'}, {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'}, {SDL_SCANCODE_0, '0'},
    // Editing and whitespace.
    {SDL_SCANCODE_RETURN, 0x0D}, {SDL_SCANCODE_ESCAPE, 0x1B}, {SDL_SCANCODE_BACKSPACE, 0x08},
    {SDL_SCANCODE_TAB, 0x09}, {SDL_SCANCODE_SPACE, 0x20},
    // Punctuation (the OEM keys, US layout positions).
    {SDL_SCANCODE_MINUS, 0xBD}, {SDL_SCANCODE_EQUALS, 0xBB}, {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_BACKSLASH, 0xDC}, {SDL_SCANCODE_NONUSHASH, 0xDC},
    {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_APOSTROPHE, 0xDE}, {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_COMMA, 0xBC}, {SDL_SCANCODE_PERIOD, 0xBE}, {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    // Locks and function keys.
    {SDL_SCANCODE_CAPSLOCK, 0x14}, {SDL_SCANCODE_SCROLLLOCK, 0x91}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {SDL_SCANCODE_F1, 0x70}, {SDL_SCANCODE_F2, 0x71}, {SDL_SCANCODE_F3, 0x72}, {SDL_SCANCODE_F4, 0x73},
    {SDL_SCANCODE_F5, 0x74}, {SDL_SCANCODE_F6, 0x75}, {SDL_SCANCODE_F7, 0x76}, {SDL_SCANCODE_F8, 0x77},
    {SDL_SCANCODE_F9, 0x78}, {SDL_SCANCODE_F10, 0x79}, {SDL_SCANCODE_F11, 0x7A}, {SDL_SCANCODE_F12, 0x7B},
    {SDL_SCANCODE_F13, 0x7C}, {SDL_SCANCODE_F14, 0x7D}, {SDL_SCANCODE_F15, 0x7E}, {SDL_SCANCODE_F16, 0x7F},
    {SDL_SCANCODE_F17, 0x80}, {SDL_SCANCODE_F18, 0x81}, {SDL_SCANCODE_F19, 0x82}, {SDL_SCANCODE_F20, 0x83},
    {SDL_SCANCODE_F21, 0x84}, {SDL_SCANCODE_F22, 0x85}, {SDL_SCANCODE_F23, 0x86}, {SDL_SCANCODE_F24, 0x87},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C}, {SDL_SCANCODE_PAUSE, 0x13},
    // Navigation block and arrows.
    {SDL_SCANCODE_INSERT, 0x2D}, {SDL_SCANCODE_DELETE, 0x2E}, {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_END, 0x23}, {SDL_SCANCODE_PAGEUP, 0x21}, {SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_LEFT, 0x25}, {SDL_SCANCODE_UP, 0x26}, {SDL_SCANCODE_RIGHT, 0x27}, {SDL_SCANCODE_DOWN, 0x28},
    // Keypad keys that do not depend on Num Lock.
    {SDL_SCANCODE_KP_DIVIDE, 0x6F}, {SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PLUS, 0x6B}, {SDL_SCANCODE_KP_ENTER, 0x0D}, {SDL_SCANCODE_KP_EQUALS, 0x0C},
    // Modifiers, sided; the Windows and menu keys.
    {SDL_SCANCODE_LSHIFT, 0xA0}, {SDL_SCANCODE_RSHIFT, 0xA1}, {SDL_SCANCODE_LCTRL, 0xA2},
    {SDL_SCANCODE_RCTRL, 0xA3}, {SDL_SCANCODE_LALT, 0xA4}, {SDL_SCANCODE_RALT, 0xA5},
    {SDL_SCANCODE_LGUI, 0x5B}, {SDL_SCANCODE_RGUI, 0x5C}, {SDL_SCANCODE_APPLICATION, 0x5D},
    // Media, browser and application keys.
    {SDL_SCANCODE_MUTE, 0xAD}, {SDL_SCANCODE_VOLUMEDOWN, 0xAE}, {SDL_SCANCODE_VOLUMEUP, 0xAF},
    {SDL_SCANCODE_AUDIONEXT, 0xB0}, {SDL_SCANCODE_AUDIOPREV, 0xB1}, {SDL_SCANCODE_AUDIOSTOP, 0xB2},
    {SDL_SCANCODE_AUDIOPLAY, 0xB3}, {SDL_SCANCODE_MAIL, 0xB4}, {SDL_SCANCODE_MEDIASELECT, 0xB5},
    {SDL_SCANCODE_CALCULATOR, 0xB7}, {SDL_SCANCODE_COMPUTER, 0xB6}, {SDL_SCANCODE_AC_SEARCH, 0xAA},
    {SDL_SCANCODE_AC_HOME, 0xAC}, {SDL_SCANCODE_AC_BACK, 0xA6}, {SDL_SCANCODE_AC_FORWARD, 0xA7},
    {SDL_SCANCODE_AC_STOP, 0xA9}, {SDL_SCANCODE_AC_REFRESH, 0xA8}, {SDL_SCANCODE_AC_BOOKMARKS, 0xAB},
    {SDL_SCANCODE_SLEEP, 0x5F}, {SDL_SCANCODE_HELP, 0x2F}, {SDL_SCANCODE_SELECT, 0x29},
    {SDL_SCANCODE_EXECUTE, 0x2B}, {SDL_SCANCODE_CLEAR, 0x0C},
    // Japanese and Korean keyboards.
    {SDL_SCANCODE_INTERNATIONAL1, 0xC1}, {SDL_SCANCODE_INTERNATIONAL2, 0x15},
    {SDL_SCANCODE_INTERNATIONAL4, 0x1C}, {SDL_SCANCODE_INTERNATIONAL5, 0x1D},
    {SDL_SCANCODE_LANG1, 0x15}, {SDL_SCANCODE_LANG2, 0x19},
};

// The keypad's digits and decimal point: the Num Lock code, then the navigation code.
struct KeypadEntry {
    SDL_Scancode scancode;
    // Keypad 7 is 0x67 with Num Lock on and 0x24 with it off, the same code as the Home key in
    // kTable. With it off, the code alone no longer tells the two keys apart.
    uint16_t withNumLock, withoutNumLock;
};

// Keypad 5 has no navigation key printed on it; with Num Lock off it gives 0x0C, the code kTable
// has for the Clear key.
constexpr KeypadEntry kKeypad[] = {
    {SDL_SCANCODE_KP_0, 0x60, 0x2D}, {SDL_SCANCODE_KP_1, 0x61, 0x23}, {SDL_SCANCODE_KP_2, 0x62, 0x28},
    {SDL_SCANCODE_KP_3, 0x63, 0x22}, {SDL_SCANCODE_KP_4, 0x64, 0x25}, {SDL_SCANCODE_KP_5, 0x65, 0x0C},
    {SDL_SCANCODE_KP_6, 0x66, 0x27}, {SDL_SCANCODE_KP_7, 0x67, 0x24}, {SDL_SCANCODE_KP_8, 0x68, 0x26},
    {SDL_SCANCODE_KP_9, 0x69, 0x21}, {SDL_SCANCODE_KP_PERIOD, 0x6E, 0x2E},
};

// Spares VirtualKeyOf a search through kTable on each call. The array is built on the first call,
// which C++ makes safe between threads, and the reference stays valid until the program ends. It
// has one slot per scancode below SDL_NUM_SCANCODES.
const std::array<uint16_t, SDL_NUM_SCANCODES>& Lookup()
{
    static const auto table = [] {
        // The empty braces set each slot to 0, the answer for a key without a code; the loop then
        // fills in the listed ones.
        std::array<uint16_t, SDL_NUM_SCANCODES> codes{};
        // If a scancode were listed twice, the later entry would win without notice.
        for (const Entry& entry : kTable)
            codes[entry.scancode] = entry.virtualKey;
        return codes;
    }();
    return table;
}

} // namespace

uint16_t VirtualKeyOf(SDL_Scancode scancode, bool numLock)
{
    // Has to come before the array, which holds 0 for these keys. A scan is enough for eleven
    // entries.
    for (const KeypadEntry& entry : kKeypad)
        if (entry.scancode == scancode)
            return numLock ? entry.withNumLock : entry.withoutNumLock;
    // The array access below does not check its index, so this must stay ahead of it.
    // SDL_NUM_SCANCODES itself is already one past the last slot. Scancode 0, SDL's unknown key,
    // passes and reads 0 from the array.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return Lookup()[scancode];
}

// Drops the side of a modifier: right Shift, 0xA1, becomes 0x10, just as left Shift does. A caller
// that needs the side must keep the code from VirtualKeyOf.
uint16_t WindowMessageKey(uint16_t virtualKey)
{
    switch (virtualKey) {
    case 0xA0: case 0xA1: return 0x10;
    case 0xA2: case 0xA3: return 0x11;
    case 0xA4: case 0xA5: return 0x12;
    // Other codes pass unchanged, including 0 for an unknown key and the generic codes themselves,
    // so applying this twice does no harm.
    default: return virtualKey;
    }
}

} // namespace linux_backend
