// The platform calls the journal stands in front of: the names of platform/System.h, Window.h,
// Input.h and Ini.h that read from outside, each passed through to live::, written down while
// recording, or answered from the journal while replaying. Implements them for every backend.
#include "platform/Console.h"
#include "platform/Ini.h"
#include "platform/Input.h"
#include "platform/Live.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/journal/JournalSession.h"
#include "platform/journal/ReplayPacing.h"
#include "platform/portable/IniFile.h"
#include <tuple>
#include <type_traits>

using namespace journal;

namespace {

// ---- the readings ------------------------------------------------------------------------------
//
// Each reading of the system goes through Journaled: passed through to live:: while off; while
// recording, Store writes down what the live call gave (its result, and what it filled in);
// while replaying, Load answers with the reading Answer gives (ReplayCursor.h: the journal's
// next one, or what stands in for one the journal does not hold). Store and Load take the live
// call's own arguments.

void Store(ClockReading& reading, int64_t ms) { reading.ms = ms; }
int64_t Load(const ClockReading& reading) { return reading.ms; }

void Store(TickCountReading& reading, uint64_t ms) { reading.ms = ms; }
uint64_t Load(const TickCountReading& reading) { return reading.ms; }

// The system figures: whether the call succeeded, then what it filled in (zeros when it failed).
auto Values(SystemTimesReading& reading) { return std::tie(reading.idle, reading.kernel, reading.user); }
auto Values(ProcessTimesReading& reading) { return std::tie(reading.kernel, reading.user); }
auto Values(WorkingSetReading& reading) { return std::tie(reading.bytes); }

template <class Reading, class... Value>
    requires requires(Reading& reading) { Values(reading); }
void Store(Reading& reading, bool ok, const Value&... values)
{
    reading.ok = ok;
    if (ok)
        Values(reading) = std::tie(values...);
}

template <class Reading, class... Value>
    requires requires(Reading& reading) { Values(reading); }
bool Load(const Reading& reading, Value&... values)
{
    if (!reading.ok)
        return false;
    Reading answer = reading;
    std::tie(values...) = Values(answer);
    return true;
}

void Store(TotalMemoryReading& reading, Result result, uint64_t bytes)
{
    reading.result = result;
    if (result >= 0)
        reading.bytes = bytes;
}
Result Load(const TotalMemoryReading& reading, uint64_t& bytes)
{
    if (reading.result >= 0)
        bytes = reading.bytes;
    return reading.result;
}

void Store(DesktopReading& reading, WindowRect rect) { reading.rect = rect; }
WindowRect Load(const DesktopReading& reading) { return reading.rect; }

void Store(RawInputReading& reading, RawInputRead read, const PlatformMessage&, const RawInputReport& report)
{
    reading.read = read;
    if (read.outcome == RawInputRead::Outcome::Read)
        reading.report = report;
}
RawInputRead Load(const RawInputReading& reading, const PlatformMessage&, RawInputReport& report)
{
    if (reading.read.outcome == RawInputRead::Outcome::Read)
        report = reading.report;
    return reading.read;
}

void Store(ControllerReading& reading, uint32_t result, uint32_t userIndex, const ControllerState& state)
{
    reading.userIndex = userIndex;
    reading.result = result;
    if (result == 0)
        reading.state = state;
}
uint32_t Load(const ControllerReading& reading, uint32_t, ControllerState& state)
{
    if (reading.result == 0)
        state = reading.state;
    return reading.result;
}

// Whether the journal's reading answers the call asked: a controller read is of one controller.
// One that does not is where the program went another way.
template <class Reading, class... Args> bool Answers(Replayer&, const Reading&, const Args&...) { return true; }
bool Answers(Replayer& r, const ControllerReading& reading, uint32_t userIndex, const ControllerState&)
{
    if (reading.userIndex == userIndex)
        return true;
    Differs(r, "the program read controller " + std::to_string(userIndex) + " where the journal holds controller " +
                   std::to_string(reading.userIndex));
    Advance(r, ReplayEvent::RunOut);
    return false;
}

template <class Reading, class Value, class... Args>
Value Journaled(Value (*liveCall)(Args...), std::type_identity_t<Args>... args)
{
    if (Replaying()) {
        Replayer& r = session().replayer;
        const Reading* reading = Next<Reading>(r);
        if (reading && !Answers(r, *reading, args...))
            reading = nullptr;
        return Load(Answer(r, reading), args...);
    }
    const Value value = liveCall(args...);
    if (Recording()) {
        Reading reading;
        Store(reading, value, args...);
        Write(reading);
    }
    return value;
}

bool RecordingProcedure(void* context, const WindowEvent& event)
{
    // Other events change nothing in the program, so they are not worth a record.
    if (event.kind != WindowEventKind::Other)
        Write(WindowEventReading{event});
    return session().procedure(context, event);
}

std::optional<std::u16string> ReplayedConfigValue(const char16_t* section, const char16_t* key)
{
    if (!section || !key)
        return std::nullopt;
    return session().replayer.config.Find(section, key);
}

} // namespace

int64_t ElapsedClockMs() { return Journaled<ClockReading>(&live::ElapsedClockMs); }
uint64_t TickCountMs() { return Journaled<TickCountReading>(&live::TickCountMs); }
bool ReadSystemTimes(uint64_t& idle, uint64_t& kernel, uint64_t& user)
{
    return Journaled<SystemTimesReading>(&live::ReadSystemTimes, idle, kernel, user);
}
bool ReadProcessTimes(uint64_t& kernel, uint64_t& user)
{
    return Journaled<ProcessTimesReading>(&live::ReadProcessTimes, kernel, user);
}
bool ReadWorkingSetSize(uint32_t& bytes) { return Journaled<WorkingSetReading>(&live::ReadWorkingSetSize, bytes); }
Result ReadTotalPhysicalMemory(uint64_t& bytes)
{
    return Journaled<TotalMemoryReading>(&live::ReadTotalPhysicalMemory, bytes);
}
WindowRect DesktopRect() { return Journaled<DesktopReading>(&live::DesktopRect); }
RawInputRead ReadRawInput(const PlatformMessage& message, RawInputReport& report)
{
    return Journaled<RawInputReading>(&live::ReadRawInput, message, report);
}
uint32_t ReadControllerState(uint32_t userIndex, ControllerState& state)
{
    return Journaled<ControllerReading>(&live::ReadControllerState, userIndex, state);
}

void CreateMainWindow(const MainWindowDesc& desc, WindowProcedure procedure, void* context)
{
    Session& s = session();
    s.procedure = procedure;
    s.context = context;
    switch (s.mode) {
    case Mode::Off: live::CreateMainWindow(desc, procedure, context); return;
    case Mode::Recording: live::CreateMainWindow(desc, &RecordingProcedure, context); return;
    case Mode::Replaying: live::CreateMainWindow(desc, &ReplayLiveProcedure, context); return;
    }
}

bool PeekNextMessage(PlatformMessage& message)
{
    Session& s = session();
    if (s.mode == Mode::Off)
        return live::PeekNextMessage(message);
    if (s.mode == Mode::Recording) {
        const bool got = live::PeekNextMessage(message);
        if (got && message.kind == MessageKind::Other)
            s.recorder.otherMessageMark = s.recorder.pending.size();
        Write(MessageReading{got, message.kind, message.exitCode});
        return got;
    }
    Replayer& r = s.replayer;
    if (!IsOver(r.phase)) {
        const auto* reading = Next<MessageReading>(r);
        if (reading && !reading->got) {
            DrainLiveQueue();
            return false;
        }
        // Held: the recorded quit is passed over; the rest of its pass is replayed as recorded.
        if (reading && reading->kind == MessageKind::Quit && r.hold)
            return PeekNextMessage(message);
        if (reading) {
            message = PlatformMessage{};
            message.kind = reading->kind;
            message.exitCode = reading->exitCode;
            return true;
        }
    }
    // Held: nothing changes any more but the live window, so both builds can be photographed on
    // the same frame.
    if (r.phase == Phase::Over && HoldsItsLastFrame(r)) {
        SayOnConsole(u"Journal: the replay holds its last frame; Escape ends it.");
        Advance(r, ReplayEvent::Held);
    }
    if (r.phase == Phase::Holding) {
        DrainLiveQueue();
        if (r.phase == Phase::Holding)
            return false;
    }
    // Out of readings, stopped by the player, or gone another way than the recorded run: the
    // program ends the way a quit message ends it.
    if (r.phase == Phase::Quit)
        return false;
    Advance(r, ReplayEvent::QuitGiven);
    message = PlatformMessage{};
    message.kind = MessageKind::Quit;
    return true;
}

void TranslateAndDispatch(const PlatformMessage& message)
{
    Session& s = session();
    if (s.mode == Mode::Replaying) {
        if (!IsOver(s.replayer.phase))
            Next<DispatchedReading>(s.replayer);
        return;
    }
    const size_t mark = s.recorder.otherMessageMark;
    const size_t before = s.recorder.pending.size();
    live::TranslateAndDispatch(message);
    if (s.mode != Mode::Recording)
        return;
    s.recorder.otherMessageMark = std::string::npos;
    if (mark != std::string::npos && s.recorder.pending.size() == before)
        s.recorder.pending.resize(mark);   // nothing for the program in it
    else
        Write(DispatchedReading{});
}

void PostQuit(int32_t exitCode)
{
    // A replayed run's quit message is in the journal already.
    if (!Replaying())
        live::PostQuit(exitCode);
}

int32_t IniReadInt(const char16_t* section, const char16_t* key, int32_t fallback, const char16_t* path)
{
    if (!Replaying())
        return live::IniReadInt(section, key, fallback, path);
    const auto value = ReplayedConfigValue(section, key);
    return value ? IniValueToInt(*value, fallback) : fallback;
}

uint32_t IniReadString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* buffer,
                       uint32_t capacity, const char16_t* path)
{
    if (!Replaying())
        return live::IniReadString(section, key, fallback, buffer, capacity, path);
    return CopyIniText(ReplayedConfigValue(section, key), fallback, buffer, capacity);
}
