#pragma once
// The replay's place in its journal: the next reading, the phase the replay is in, where it
// first went another way than the recorded run, and the rule for a reading the journal does not
// hold (Answer).
#include "platform/Journal.h"
#include "platform/Result.h"
#include "platform/journal/JournalFormat.h"
#include "platform/journal/ReplayViewer.h"
#include "platform/portable/IniFile.h"
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

namespace journal {

// Where a replay is. Every change of phase is made by Advance (ReplayCursor.cpp).
enum class Phase {
    Answering,   // the journal answers each reading in turn
    Redrawing,   // the frame on the screen is drawn again: the journal stays where it is
    Over,        // the journal has nothing more to answer with: played out, or gone another way
    Holding,     // over, and its last frame stays on the screen until Escape
    Quitting,    // the player asked to end it: Escape, the window closed, or the system
    Quit,        // the program has been given its quit message
};

enum class ReplayEvent {
    Redraw,      // the viewer's line changed while paused: the frame is drawn once more
    NextFrame,   // the next frame's turn has come
    RunOut,      // no reading left, or one of another kind than the program asks for
    QuitAsked,
    Held,        // over, and held (Hold=, or a paced replay that went another way)
    QuitGiven,
};

// The readings that tell how the outside stands (time, the system's figures, the desktop), as
// the replay last answered them; input is not among them (Answer says why).
using StandingReadings = std::tuple<ClockReading, TickCountReading, SystemTimesReading, ProcessTimesReading,
                                    WorkingSetReading, TotalMemoryReading, DesktopReading>;

template <class T, class Readings> struct IsAmong;
template <class T, class... Reading>
struct IsAmong<T, std::tuple<Reading...>> : std::bool_constant<(std::is_same_v<T, Reading> || ...)> {};

struct Replayer {
    Journal journal;
    IniFile config;
    size_t next = 0;
    uint32_t frame = 0;           // frames compared so far
    Phase phase = Phase::Answering;
    bool endedEarly = false;      // asked to quit while the journal still had readings
    bool hold = false;            // the last frame stays on the screen until Escape (Hold=, or a paced replay)
    bool holdDiverged = false;    // a paced replay also holds where it went another way
    std::optional<ReplayViewer> viewer;
    std::optional<uint32_t> stop; // Stop=: paused once this frame is shown
    bool stepping = false;        // the frame running was asked for by a step
    uint32_t onScreen = 0;        // the frame on the screen, or being drawn
    ReplayScreen onScreenNow;     // the viewer's line and debug view as last drawn
    std::optional<uint32_t> differsFrom;
    std::string difference;
    std::u16string heldLine;      // what the screen says once the replay holds its last frame
    StandingReadings standing;
    // The live clock at the end of the first and the last frame compared: how fast the
    // replayed frames were drawn, for benchmarks that time two builds on the same frames.
    int64_t firstFrameEndMs = 0, lastFrameEndMs = 0;
};

void Advance(Replayer& r, ReplayEvent event);

// Whether a replay that is over holds its last frame: played out with Hold=, or a paced replay
// that went another way.
bool HoldsItsLastFrame(const Replayer& r);

// Whether the journal has nothing more to answer with, and whether the player asked to end.
inline bool IsOver(Phase phase) { return phase != Phase::Answering && phase != Phase::Redrawing; }
inline bool QuitAsked(Phase phase) { return phase == Phase::Quitting || phase == Phase::Quit; }

// Where the replay first went another way than the recorded run, and how; a later difference
// adds nothing.
void Differs(Replayer& r, std::string how);

// The journal's next record, after telling the program the window events recorded before it;
// nullptr when it holds none (over, past its end, or redrawing).
const Record* NextRecord(Replayer& r);

// The next reading, which must be of the kind the program asks for. A different kind means the
// program went another way than the recorded run: that is where the replay stops matching.
template <class T> const T* Next(Replayer& r)
{
    const Record* record = NextRecord(r);
    if (!record)
        return nullptr;
    if (const auto* reading = std::get_if<T>(record)) {
        ++r.next;
        return reading;
    }
    Differs(r, std::string("the program asked for ") + DescribeKind(T::kKind) + " where the journal holds " +
                   DescribeKind(KindOf(*record)));
    Advance(r, ReplayEvent::RunOut);
    return nullptr;
}

// The reading a replayed call answers with. When the journal holds none (the replay is over,
// or draws its frame again) nothing happens any more: no time passes and nothing changes, so
// the clock and every other figure of the outside answer as the replay last answered them
// (before it first did, as an empty reading: 0, a failed call), and no input comes (no
// raw-input report, no controller). This is the only place that answers for a missing reading.
template <class T> T Answer(Replayer& r, const T* reading)
{
    if constexpr (IsAmong<T, StandingReadings>::value) {
        T& last = std::get<T>(r.standing);
        if (reading)
            last = *reading;
        return last;
    } else if (reading) {
        return *reading;
    } else if constexpr (std::is_same_v<T, ControllerReading>) {
        ControllerReading none;
        none.result = kErrorDeviceNotConnected;
        return none;
    } else {
        return T{};
    }
}

// The verdict so far, as the console says it at the end: digests that differ, an early end, or
// every digest matching.
std::u16string VerdictLine(const Replayer& r);

// After each replayed frame: compares the digest with the recorded one.
void EndReplayedFrame(const FrameDigest& digest);

// The verdict once the program has ended.
JournalVerdict FinishReplay();

} // namespace journal
