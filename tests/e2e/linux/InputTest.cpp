// SDL's events as the program receives them: raw keyboard and mouse reports in Windows
// numbering, the window procedure's messages, the quit message's place in the queue, and
// game controllers through SDL's virtual controllers in XInput's four slots.
#include "TestWindow.h"
#include "platform/Input.h"
#include "platform/linux/Messages.h"
#include "platform/linux/VirtualKeys.h"
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

// What one Drain collected. Each list keeps its own order, but how raw reports and window events
// were interleaved is lost; a test that needs that reads the queue itself.
struct Seen {
    std::vector<RawInputReport> raw;
    std::vector<WindowEvent> window;
};
// Set while Drain runs and null otherwise, which is how Record, a plain function, finds the list
// to fill.
Seen* seen = nullptr;

// Stands in as the window procedure for these tests. An event that arrives while no Drain is
// running is dropped.
bool Record(void*, const WindowEvent& event)
{
    if (seen)
        seen->window.push_back(event);
    return true;
}

// Everything the queue holds now, raw reports read and other messages dispatched.
Seen Drain()
{
    Seen result;
    // Points at a local variable, so it has to be cleared again before the function returns.
    seen = &result;
    PlatformMessage message;
    // Runs until the queue is empty. A quit message matches neither branch and is simply taken
    // off, so a test that waits for one cannot use Drain.
    while (PeekNextMessage(message)) {
        if (message.kind == MessageKind::RawInput) {
            RawInputReport report;
            // EXPECT and not ASSERT, so that a failed read does not stop the loop and leave
            // messages behind for the next test.
            EXPECT_EQ(ReadRawInput(message, report).outcome, RawInputRead::Outcome::Read);
            result.raw.push_back(report);
        } else if (message.kind == MessageKind::Other) {
            // Dispatching is what calls Record, which adds the event to result.window through
            // seen.
            TranslateAndDispatch(message);
        }
    }
    seen = nullptr;
    return result;
}

class InputEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(linux_test::SharedDevice().device, nullptr);
        linux_backend::SetWindowProcedure(&Record, nullptr);
        SettleFocus();
        // Whatever the X server did to the focus before, the tests start in the foreground.
        SDL_Event gained{};
        gained.type = SDL_WINDOWEVENT;
        gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        linux_backend::TranslateEvent(gained);
    }
    void TearDown() override { linux_backend::SetWindowProcedure(&linux_test::NoProcedure, nullptr); }

    // A window just shown (the first test's, or the one the closing test shows again) gets the
    // X server's focus a moment later (later still under a window manager, or on a busy machine).
    // Its real focus event is taken in here: arriving in the middle of a test, it would undo the
    // focus that test gives by hand, or be one message too many.
    static void SettleFocus()
    {
        const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(SDL_GetWindowFlags(linux_backend::MainWindow()) & SDL_WINDOW_INPUT_FOCUS) &&
               std::chrono::steady_clock::now() < settled) {
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Drain();
    }

    // Fills in the scancode and modifiers and leaves the key symbol at zero, so the translation
    // has to work from the scancode alone.
    static SDL_Event Key(SDL_Scancode scancode, bool down, Uint16 modifiers)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = modifiers;
        return event;
    }
};

TEST_F(InputEvents, KeysBecomeRawReportsThenTheWindowsKeyMessage)
{
    // Messages are numbered as on Windows: 0x0100 key down, 0x0101 key up, 0x0104 and 0x0105 the
    // same for system keys. The last two columns are what the window procedure should get; just a
    // plain key-down has a kind of its own, the rest arrive as Other.
    const struct {
        const char* what;
        SDL_Scancode scancode;
        bool down;
        Uint16 modifiers;
        uint16_t virtualKey;
        uint32_t message;
        WindowEventKind window;
        uint32_t windowKey;
    } cases[] = {
        {"W down", SDL_SCANCODE_W, true, 0, 0x57, 0x0100, WindowEventKind::KeyDown, 0x57},
        {"W up", SDL_SCANCODE_W, false, 0, 0x57, 0x0101, WindowEventKind::Other, 0},
        {"R down", SDL_SCANCODE_R, true, 0, 0x52, 0x0100, WindowEventKind::KeyDown, 0x52},
        {"F7 down", SDL_SCANCODE_F7, true, 0, 0x76, 0x0100, WindowEventKind::KeyDown, 0x76},
        {"comma", SDL_SCANCODE_COMMA, true, 0, 0xBC, 0x0100, WindowEventKind::KeyDown, 0xBC},
        {"period", SDL_SCANCODE_PERIOD, true, 0, 0xBE, 0x0100, WindowEventKind::KeyDown, 0xBE},
        {"Escape", SDL_SCANCODE_ESCAPE, true, 0, 0x1B, 0x0100, WindowEventKind::KeyDown, 0x1B},
        // Sided in raw input, generic in the window's message.
        {"left Shift", SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT, 0xA0, 0x0100, WindowEventKind::KeyDown, 0x10},
        {"right Shift", SDL_SCANCODE_RSHIFT, true, KMOD_RSHIFT, 0xA1, 0x0100, WindowEventKind::KeyDown, 0x10},
        {"left Ctrl", SDL_SCANCODE_LCTRL, true, KMOD_LCTRL, 0xA2, 0x0100, WindowEventKind::KeyDown, 0x11},
        {"right Ctrl", SDL_SCANCODE_RCTRL, true, KMOD_RCTRL, 0xA3, 0x0100, WindowEventKind::KeyDown, 0x11},
        // Alt, keys with Alt held and F10 are system keys on Windows: no key-down for the procedure.
        {"left Alt", SDL_SCANCODE_LALT, true, KMOD_LALT, 0xA4, 0x0104, WindowEventKind::Other, 0},
        {"right Alt up", SDL_SCANCODE_RALT, false, 0, 0xA5, 0x0105, WindowEventKind::Other, 0},
        {"R with Alt", SDL_SCANCODE_R, true, KMOD_LALT, 0x52, 0x0104, WindowEventKind::Other, 0},
        {"R with Ctrl and Alt", SDL_SCANCODE_R, true, KMOD_LALT | KMOD_LCTRL, 0x52, 0x0100, WindowEventKind::KeyDown, 0x52},
        {"F10", SDL_SCANCODE_F10, true, 0, 0x79, 0x0104, WindowEventKind::Other, 0},
        // The keypad follows Num Lock.
        {"keypad 8 with Num Lock", SDL_SCANCODE_KP_8, true, KMOD_NUM, 0x68, 0x0100, WindowEventKind::KeyDown, 0x68},
        {"keypad 8 without", SDL_SCANCODE_KP_8, true, 0, 0x26, 0x0100, WindowEventKind::KeyDown, 0x26},
    };
    for (const auto& c : cases) {
        linux_backend::TranslateEvent(Key(c.scancode, c.down, c.modifiers));
        const Seen got = Drain();
        // The size is asserted because the next lines read element 0. Exactly one also means that
        // a key is not reported twice.
        ASSERT_EQ(got.raw.size(), 1u) << c.what;
        EXPECT_EQ(got.raw[0].type, RawInputType::Keyboard) << c.what;
        EXPECT_EQ(got.raw[0].keyboard.virtualKey, c.virtualKey) << c.what;
        EXPECT_EQ(got.raw[0].keyboard.message, c.message) << c.what;
        ASSERT_EQ(got.window.size(), 1u) << c.what;
        EXPECT_EQ(got.window[0].kind, c.window) << c.what;
        // For events of kind Other the table's 0 is a filler, so the key is not compared.
        if (c.window == WindowEventKind::KeyDown) {
            EXPECT_EQ(got.window[0].virtualKey, c.windowKey) << c.what;
        }
    }
}

TEST(VirtualKeys, EveryKeyOfAFullKeyboardHasItsOwnCode)
{
    // A set drops duplicates, so it ends up smaller than the count of keys as soon as two of them
    // share a code.
    std::set<uint16_t> codes;
    int keys = 0;
    const auto add = [&](SDL_Scancode scancode) {
        // The keypad can have codes of its own only with Num Lock on; without it keypad 8 gives
        // 0x26, the Up arrow's code, as the table in the test above shows.
        const uint16_t code = linux_backend::VirtualKeyOf(scancode, true);
        // Needed beside the comparison of sizes: a single key without a code would add one 0 to
        // the set, and the sizes would still agree.
        EXPECT_NE(code, 0) << SDL_GetScancodeName(scancode);
        codes.insert(code);
        ++keys;
    };
    // The loops rely on SDL's scancodes following the USB keyboard table, where these keys sit
    // side by side in this order.
    for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_0; ++s)                 // letters and digits
        add(static_cast<SDL_Scancode>(s));
    for (int s = SDL_SCANCODE_RETURN; s <= SDL_SCANCODE_SLASH; ++s)        // Enter ... slash
        if (s != SDL_SCANCODE_NONUSHASH)   // the same key as backslash on a US board
            add(static_cast<SDL_Scancode>(s));
    for (int s = SDL_SCANCODE_CAPSLOCK; s <= SDL_SCANCODE_KP_PERIOD; ++s)  // F keys, navigation, keypad
        if (s != SDL_SCANCODE_KP_ENTER)     // Enter's code, as on Windows
            add(static_cast<SDL_Scancode>(s));
    for (int s = SDL_SCANCODE_LCTRL; s <= SDL_SCANCODE_RGUI; ++s)          // the eight modifiers
        add(static_cast<SDL_Scancode>(s));
    add(SDL_SCANCODE_APPLICATION);
    // The ranges add up to 36 + 16 + 42 + 8 + 1 = 103 keys, and as many codes are expected.
    EXPECT_EQ(codes.size(), static_cast<size_t>(keys)) << "two keys share a virtual-key code";
}

TEST_F(InputEvents, MouseReportsButtonFlagsWheelStepsAndRelativeMotion)
{
    const auto button = [](Uint8 which, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = which;
        return e;
    };
    const auto wheel = [](Sint32 x, Sint32 y, Uint32 direction) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = x;
        e.wheel.y = y;
        e.wheel.direction = direction;
        return e;
    };
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // Only the relative motion is set. The absolute position stays 0, so the reported 7 and -3
    // cannot come from it.
    motion.motion.xrel = 7;
    motion.motion.yrel = -3;
    // Button flags have one bit for each press or release, 0x0400 marks the vertical wheel and
    // 0x0800 the horizontal one. A wheel step counts 120; the data field is unsigned, so two steps
    // back are stored as 65536 - 240 = 65296. A flipped wheel reverses the sign.
    const struct {
        const char* what;
        SDL_Event event;
        uint16_t flags, data;
        int32_t x, y;
    } cases[] = {
        {"left down", button(SDL_BUTTON_LEFT, true), 0x0001, 0, 0, 0},
        {"left up", button(SDL_BUTTON_LEFT, false), 0x0002, 0, 0, 0},
        {"right down", button(SDL_BUTTON_RIGHT, true), 0x0004, 0, 0, 0},
        {"middle up", button(SDL_BUTTON_MIDDLE, false), 0x0020, 0, 0, 0},
        {"side button down", button(SDL_BUTTON_X1, true), 0x0040, 0, 0, 0},
        {"wheel away", wheel(0, 1, SDL_MOUSEWHEEL_NORMAL), 0x0400, 120, 0, 0},
        {"wheel two back", wheel(0, -2, SDL_MOUSEWHEEL_NORMAL), 0x0400, static_cast<uint16_t>(-240), 0, 0},
        {"wheel flipped", wheel(0, 1, SDL_MOUSEWHEEL_FLIPPED), 0x0400, static_cast<uint16_t>(-120), 0, 0},
        {"wheel right", wheel(1, 0, SDL_MOUSEWHEEL_NORMAL), 0x0800, 120, 0, 0},
        {"motion", motion, 0, 0, 7, -3},
    };
    for (const auto& c : cases) {
        linux_backend::TranslateEvent(c.event);
        const Seen got = Drain();
        ASSERT_EQ(got.raw.size(), 1u) << c.what;
        EXPECT_EQ(got.raw[0].type, RawInputType::Mouse) << c.what;
        EXPECT_EQ(got.raw[0].mouse.buttonFlags, c.flags) << c.what;
        EXPECT_EQ(got.raw[0].mouse.buttonData, c.data) << c.what;
        EXPECT_EQ(got.raw[0].mouse.lastX, c.x) << c.what;
        EXPECT_EQ(got.raw[0].mouse.lastY, c.y) << c.what;
        EXPECT_TRUE(got.window.empty()) << c.what << ": the mouse sends the window nothing";
    }
}

TEST_F(InputEvents, ClosingTheWindowDestroysItAndTheQuitMessageComesLast)
{
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    linux_backend::TranslateEvent(close);
    Seen got = Drain();
    ASSERT_GE(got.window.size(), 2u);
    EXPECT_EQ(got.window[0].kind, WindowEventKind::Other);   // the close request
    EXPECT_EQ(got.window[1].kind, WindowEventKind::Destroy);
    for (size_t i = 2; i < got.window.size(); ++i)
        EXPECT_EQ(got.window[i].kind, WindowEventKind::FocusLost) << "only the hidden window's focus may follow";
    SDL_ShowWindow(linux_backend::MainWindow());
    SettleFocus();

    PostQuit(3);
    linux_backend::TranslateEvent(Key(SDL_SCANCODE_A, true, 0));
    std::vector<MessageKind> order;
    PlatformMessage message;
    int exitCode = -1;
    while (PeekNextMessage(message)) {
        order.push_back(message.kind);
        if (message.kind == MessageKind::Quit)
            exitCode = message.exitCode;
    }
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], MessageKind::RawInput);
    EXPECT_EQ(order[1], MessageKind::Other);
    EXPECT_EQ(order[2], MessageKind::Quit);
    EXPECT_EQ(exitCode, 3);
}

// Raw input reaches only the window with the keyboard focus: in the background the mouse and
// the controllers report nothing, and losing the focus tells the window procedure.
TEST_F(InputEvents, NothingButKeysReportsWhileTheWindowIsInTheBackground)
{
    const auto focus = [](Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        return e;
    };
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 5;
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONUP;
    button.button.button = SDL_BUTTON_RIGHT;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    // An axis event with every other field zero is enough, as the test checks that a report comes
    // and not its values.
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    // The order matters: the checks at the end go by index, 0 for motion to 3 for the controller.
    const SDL_Event reports[] = {motion, button, wheel, axis};

    linux_backend::TranslateEvent(focus(SDL_WINDOWEVENT_FOCUS_LOST));
    Seen got = Drain();
    ASSERT_EQ(got.window.size(), 1u);
    EXPECT_EQ(got.window[0].kind, WindowEventKind::FocusLost);
    for (const SDL_Event& event : reports)
        linux_backend::TranslateEvent(event);
    linux_backend::TranslateEvent(Key(SDL_SCANCODE_W, false, 0));   // SDL's own release as the focus leaves
    got = Drain();
    // Five events went in and one report came out. The key release has to get through, or a
    // program that tracks held keys would believe W is still down.
    ASSERT_EQ(got.raw.size(), 1u);
    EXPECT_EQ(got.raw[0].type, RawInputType::Keyboard);

    linux_backend::TranslateEvent(focus(SDL_WINDOWEVENT_FOCUS_GAINED));
    // The same four events as before, so the focus alone makes the difference.
    for (const SDL_Event& event : reports)
        linux_backend::TranslateEvent(event);
    got = Drain();
    ASSERT_EQ(got.raw.size(), 4u);
    EXPECT_EQ(got.raw[0].type, RawInputType::Mouse);
    EXPECT_EQ(got.raw[0].mouse.lastX, 5);
    // 0x0008 is the release of the right button.
    EXPECT_EQ(got.raw[1].mouse.buttonFlags, 0x0008);
    EXPECT_EQ(got.raw[2].mouse.buttonFlags, 0x0400);
    EXPECT_EQ(got.raw[3].type, RawInputType::OtherDevice);
    // Neither the regained focus nor these four reports send the window procedure anything.
    EXPECT_TRUE(got.window.empty());
}

// SDL's virtual controllers: real game controllers to SDL, plugged and unplugged by the test.
class ControllerEvents : public InputEvents {
protected:
    // The index holds for the moment of plugging in: SDL renumbers devices when one goes away.
    // Unplug therefore finds the device by its instance id.
    struct Pad {
        int deviceIndex;
        SDL_Joystick* joystick;
    };
    Pad Plug()
    {
        // The device gets as many axes and buttons as SDL's controller enums name, so the enum
        // values can be used as indices when a test presses something. It has no hats.
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        return {index, joystick};
    }
    void Unplug(Pad& pad)
    {
        // The id has to be read while the joystick is still open.
        const SDL_JoystickID id = SDL_JoystickInstanceID(pad.joystick);
        SDL_JoystickClose(pad.joystick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
    }
    // Lets SDL turn the virtual device's changes into events, and the queue into reports.
    static size_t ControllerReports()
    {
        // Values set on a virtual device show up only after an update. Tests therefore call this
        // function after each change, some of them ignoring the count, before they read a
        // controller's state.
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
        size_t count = 0;
        // The loop keeps the temporary Seen alive to its end, although it names just one of its
        // members.
        for (const RawInputReport& report : Drain().raw)
            count += report.type == RawInputType::OtherDevice ? 1 : 0;
        return count;
    }
};

TEST_F(ControllerEvents, PluggedControllersFillTheSlotsAndReportXInputValues)
{
    Pad first = Plug();
    EXPECT_GT(ControllerReports(), 0u) << "plugging in is a report";
    ControllerState state;
    // Results are Windows error codes: 0 is success, 1167 an empty slot, and 160 a bad argument,
    // here index 4 where the slots run from 0 to 3.
    ASSERT_EQ(ReadControllerState(0, state), 0u);
    EXPECT_EQ(ReadControllerState(1, state), 1167u);
    EXPECT_EQ(ReadControllerState(4, state), 160u);

    SDL_JoystickSetVirtualButton(first.joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(first.joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualButton(first.joystick, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    SDL_JoystickSetVirtualAxis(first.joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualAxis(first.joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(first.joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);   // pushed up
    SDL_JoystickSetVirtualAxis(first.joystick, SDL_CONTROLLER_AXIS_RIGHTY, 16384);   // pulled down
    EXPECT_GT(ControllerReports(), 0u);
    const uint32_t before = state.packetNumber;
    ASSERT_EQ(ReadControllerState(0, state), 0u);
    // The XInput bits for A, D-pad left and the right shoulder. Any further bit would fail the
    // check as well.
    EXPECT_EQ(state.buttons, 0x1000 | 0x0004 | 0x0200);
    // The trigger's full 32767 becomes 255, the top of XInput's one-byte range.
    EXPECT_EQ(state.leftTrigger, 255);
    EXPECT_EQ(state.rightTrigger, 0);
    EXPECT_EQ(state.thumbLX, -32768);
    // SDL counts down as positive and XInput counts up, so the sign turns round. Negating -32768
    // gives 32768, one more than 16 bits can hold, so the value stops at 32767. The right stick's
    // 16384 simply becomes -16384.
    EXPECT_EQ(state.thumbLY, 32767);
    EXPECT_EQ(state.thumbRY, -16384);
    EXPECT_NE(state.packetNumber, before);
    ControllerState again;
    ASSERT_EQ(ReadControllerState(0, again), 0u);
    // Programs compare packet numbers to see whether anything changed, so reading twice must not
    // count as a change.
    EXPECT_EQ(again.packetNumber, state.packetNumber) << "nothing changed, same packet";

    // A second controller takes the next slot; unplugging frees its slot for the next one.
    Pad second = Plug();
    // Called for its effect: the plugged controller gets its slot when its event is handled.
    ControllerReports();
    EXPECT_EQ(ReadControllerState(1, state), 0u);
    Unplug(first);
    EXPECT_GT(ControllerReports(), 0u) << "unplugging is a report";
    EXPECT_EQ(ReadControllerState(0, state), 1167u);
    // The second controller stays in slot 1 and does not move down into the freed slot 0.
    EXPECT_EQ(ReadControllerState(1, state), 0u);
    Pad third = Plug();
    ControllerReports();
    // The third controller takes slot 0, the lowest one free, and not slot 2.
    EXPECT_EQ(ReadControllerState(0, state), 0u);
    // Both remaining devices are removed so that later tests start without controllers; the last
    // two checks confirm that the slots are empty.
    Unplug(second);
    Unplug(third);
    ControllerReports();
    EXPECT_EQ(ReadControllerState(0, state), 1167u);
    EXPECT_EQ(ReadControllerState(1, state), 1167u);
}

} // namespace
