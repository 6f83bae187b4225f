// The headless backend's script controls (platform/headless/Headless.h): frames of events, the
// clock, the frame limit and hook, the desktop, and failures on demand.
#include "platform/headless/HeadlessState.h"

namespace headless {
namespace detail {

// FailOperation raises this and Reset lowers it. It stays up after a single-occurrence failure has
// been delivered.
bool failuresArmed = false;

// The instance is built on first use, so it is ready even when called during static
// initialisation.
State& state()
{
    static State instance;
    return instance;
}

int64_t ClockAt(int frame)
{
    const State& s = state();
    // Finds the first override after this frame; if that is begin(), no override applies yet. With
    // step 16 and frame 100 set to 5000, frame 103 gives 5000 + 3 * 16 = 5048.
    auto it = s.clockOverrides.upper_bound(frame);
    if (it != s.clockOverrides.begin()) {
        --it;   // the latest override at or before this frame sets the base
        return it->second + (frame - it->first) * s.clockStep;
    }
    // Negative frames read as frame 0, which is the first clock value.
    return s.clockFirst + static_cast<int64_t>(frame < 0 ? 0 : frame) * s.clockStep;
}

} // namespace detail

using detail::state;

namespace {
ScriptedEvent RawEvent(const RawInputReport& report)
{
    // The fields are filled by position here and in the other builders, so a change to their order
    // in ScriptedEvent must be carried through all of them.
    ScriptedEvent e{ScriptedEvent::Kind::RawInput, report, 0, {}, 0, 0, std::nullopt};
    return e;
}
ScriptedEvent WindowMessageEvent(WindowEventKind kind, uint32_t key)
{
    ScriptedEvent e{ScriptedEvent::Kind::WindowEvent, {}, 0, {kind, key}, 0, 0, std::nullopt};
    return e;
}
} // namespace

FrameScript& FrameScript::RawKey(uint16_t virtualKey, uint32_t message)
{
    RawInputReport report;
    report.type = RawInputType::Keyboard;
    report.keyboard = {virtualKey, message};
    // Events are kept in the order of the calls, and returning the script lets calls be chained.
    events.push_back(RawEvent(report));
    return *this;
}
FrameScript& FrameScript::KeyDown(uint16_t virtualKey) { return RawKey(virtualKey, 0x0100); }
FrameScript& FrameScript::KeyUp(uint16_t virtualKey) { return RawKey(virtualKey, 0x0101); }

FrameScript& FrameScript::Mouse(uint16_t buttonFlags, int32_t dx, int32_t dy, int16_t wheel)
{
    RawInputReport report;
    report.type = RawInputType::Mouse;
    // The wheel step is stored unsigned, so -120 becomes 65416 and a reader must cast it back to a
    // signed 16-bit value.
    report.mouse = {buttonFlags, static_cast<uint16_t>(wheel), dx, dy};
    // A wheel movement sets its flag by itself; the caller need not pass it in buttonFlags.
    if (wheel != 0)
        report.mouse.buttonFlags |= 0x0400;
    events.push_back(RawEvent(report));
    return *this;
}

FrameScript& FrameScript::ControllerReport()
{
    RawInputReport report;
    report.type = RawInputType::OtherDevice;
    events.push_back(RawEvent(report));
    return *this;
}

FrameScript& FrameScript::UnreadableRawInput(Result code)
{
    // The code is what ReadRawInput hands back with its Incomplete outcome.
    ScriptedEvent e{ScriptedEvent::Kind::UnreadableRawInput, {}, code, {}, 0, 0, std::nullopt};
    events.push_back(e);
    return *this;
}

FrameScript& FrameScript::RawInputWithoutBuffer()
{
    ScriptedEvent e{ScriptedEvent::Kind::RawInputWithoutBuffer, {}, 0, {}, 0, 0, std::nullopt};
    events.push_back(e);
    return *this;
}

// Queues a window message only. A test that also needs the raw-input report has to add KeyDown.
FrameScript& FrameScript::WindowKeyDown(uint32_t virtualKey)
{
    events.push_back(WindowMessageEvent(WindowEventKind::KeyDown, virtualKey));
    return *this;
}
FrameScript& FrameScript::OtherWindowMessage()
{
    events.push_back(WindowMessageEvent(WindowEventKind::Other, 0));
    return *this;
}
FrameScript& FrameScript::FocusLost()
{
    events.push_back(WindowMessageEvent(WindowEventKind::FocusLost, 0));
    return *this;
}

FrameScript& FrameScript::MenuKey()
{
    events.push_back(WindowMessageEvent(WindowEventKind::MenuKey, 0));
    return *this;
}

FrameScript& FrameScript::DeviceChange()
{
    events.push_back(WindowMessageEvent(WindowEventKind::DeviceChange, 0));
    return *this;
}

FrameScript& FrameScript::DestroyWindow()
{
    events.push_back(WindowMessageEvent(WindowEventKind::Destroy, 0));
    return *this;
}
FrameScript& FrameScript::Quit(int32_t exitCode)
{
    ScriptedEvent e{ScriptedEvent::Kind::Quit, {}, 0, {}, exitCode, 0, std::nullopt};
    events.push_back(e);
    return *this;
}
// Queued with the frame's other events, whereas SetController changes the state at once. Passing
// nullopt stands for no controller.
FrameScript& FrameScript::Controller(uint32_t index, std::optional<ControllerState> controller)
{
    ScriptedEvent e{ScriptedEvent::Kind::Controller, {}, 0, {}, 0, index, controller};
    events.push_back(e);
    return *this;
}

void Reset()
{
    // Replaces scripts, clock, hooks, config file and failures in one go, so it must run before
    // the set-up calls of a test. References from an earlier At are dead afterwards. The two flags
    // below lie outside State and need their own reset.
    state() = detail::State{};
    // The recording device goes with the state: the next one records everything again.
    detail::failuresArmed = false;
    detail::recordingNothing = false;
}
// Asking for the same frame again returns the same script, so further events are added behind the
// earlier ones.
FrameScript& At(int frame) { return state().frames[frame]; }
void SetClock(int64_t firstMs, int64_t stepMs)
{
    state().clockFirst = firstMs;
    state().clockStep = stepMs;
}
// Later frames count on from this value by the normal step, until the next override.
void SetClockAt(int frame, int64_t ms) { state().clockOverrides[frame] = ms; }
void SetFrameLimit(int frames) { state().frameLimit = frames; }
void SetFrameHook(std::function<void(int)> hook) { state().frameHook = std::move(hook); }
void SetPumpDoneHook(std::function<void(int)> hook) { state().pumpDoneHook = std::move(hook); }
void SetDesktopSize(int32_t width, int32_t height)
{
    state().desktopWidth = width;
    state().desktopHeight = height;
}
void FailOperation(const std::string& operation, Result code, int occurrence)
{
    // Arming an operation again replaces its entry, and its calls are counted from the start.
    state().failures.insert_or_assign(operation, detail::Failure{code, occurrence});
    detail::failuresArmed = true;
}

std::optional<Result> detail::TakeArmedFailure(std::string_view operation)
{
    detail::State& s = state();
    auto it = s.failures.find(operation);
    if (it == s.failures.end())
        return std::nullopt;
    detail::Failure& failure = it->second;
    ++failure.calls;
    // Occurrence 0 fails each call. With occurrence 2, the first call passes, the second gets the
    // code and the third passes again, because the count moves on.
    if (failure.occurrence == 0 || failure.occurrence == failure.calls)
        return failure.code;
    return std::nullopt;
}

} // namespace headless
