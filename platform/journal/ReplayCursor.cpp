// The replay's place in its journal: each reading handed over in its turn, the phase the
// replay is in with every change of it, the digests compared, and the verdict they give.
#include "platform/journal/ReplayCursor.h"
#include "platform/Console.h"
#include "platform/Live.h"
#include "platform/journal/JournalSession.h"

namespace journal {

void Advance(Replayer& r, ReplayEvent event)
{
    const Phase from = r.phase;
    switch (event) {
    case ReplayEvent::Redraw:
        if (from == Phase::Answering)
            r.phase = Phase::Redrawing;
        break;
    case ReplayEvent::NextFrame:
        if (from == Phase::Redrawing)
            r.phase = Phase::Answering;
        break;
    case ReplayEvent::RunOut:
        if (!IsOver(from))
            r.phase = Phase::Over;
        break;
    case ReplayEvent::QuitAsked:
        // The live window still gets its messages, so it stays responsive, but the program
        // hears nothing of them: only closing it or Escape ends the replay.
        if (!IsOver(from))
            r.endedEarly = true;
        if (from != Phase::Quit)
            r.phase = Phase::Quitting;
        break;
    case ReplayEvent::Held:
        if (from == Phase::Over) {
            r.phase = Phase::Holding;
            r.heldLine = VerdictLine(r) + u"; Escape ends the replay";
        }
        break;
    case ReplayEvent::QuitGiven:
        r.phase = Phase::Quit;
        break;
    }
}

bool HoldsItsLastFrame(const Replayer& r)
{
    const bool playedOut = !r.differsFrom && r.next >= r.journal.records.size();
    return (r.hold && playedOut) || (r.holdDiverged && r.differsFrom);
}

void Differs(Replayer& r, std::string how)
{
    if (!r.differsFrom) {
        r.differsFrom = r.frame;
        r.difference = std::move(how);
    }
}

namespace {

// Events the procedure heard before the next reading are told again, in their order.
void TellWindowEvents(Replayer& r)
{
    const Session& s = session();
    while (r.phase == Phase::Answering && r.next < r.journal.records.size()) {
        const auto* event = std::get_if<WindowEventReading>(&r.journal.records[r.next]);
        if (!event)
            return;
        ++r.next;
        if (s.procedure)
            s.procedure(s.context, event->event);
    }
}

} // namespace

const Record* NextRecord(Replayer& r)
{
    if (r.phase != Phase::Answering)
        return nullptr;
    TellWindowEvents(r);
    if (r.phase != Phase::Answering)
        return nullptr;
    if (r.next >= r.journal.records.size()) {
        Advance(r, ReplayEvent::RunOut);
        return nullptr;
    }
    return &r.journal.records[r.next];
}

void EndReplayedFrame(const FrameDigest& digest)
{
    Replayer& r = session().replayer;
    const auto* end = Next<FrameEndReading>(r);
    if (!end)
        return;
    if (!r.differsFrom) {
        std::string parts;
        for (uint32_t i = 0; i < digest.count; ++i)
            if (digest.hashes[i] != end->parts[i])
                parts += (parts.empty() ? "" : ", ") + std::string(digest.names[i]);
        if (!parts.empty()) {
            r.differsFrom = r.frame;
            r.difference = parts;
            if (r.holdDiverged)
                SayOnConsole(r.viewer->PauseAt(r.frame, u"digests differ: " + Widen(parts)));
        }
    }
    if (r.stop && *r.stop == r.frame) {
        const std::u16string said = r.viewer->PauseAt(r.frame, u"Stop=" + Widen(std::to_string(r.frame)));
        if (!said.empty())
            SayOnConsole(said);
    }
    if (r.stepping)
        SayOnConsole(u"Journal: stepped to frame " + Widen(std::to_string(r.frame)));
    r.stepping = false;
    if (r.frame == 0)
        r.firstFrameEndMs = live::ElapsedClockMs();
    else
        r.lastFrameEndMs = live::ElapsedClockMs();
    ++r.frame;
}

std::u16string VerdictLine(const Replayer& r)
{
    const std::u16string frames = Widen(std::to_string(r.frame));
    if (r.differsFrom)
        return u"Replay: digests differ from frame " + Widen(std::to_string(*r.differsFrom)) + u" (" +
               Widen(r.difference) + u")";
    if (r.endedEarly)
        return u"Replay: ended early, after " + frames + u" of " + Widen(std::to_string(r.journal.frames)) +
               u" frames; those frames' digests match";
    return u"Replay: " + frames + u" frames, all digests match";
}

JournalVerdict FinishReplay()
{
    Replayer& r = session().replayer;
    if (!r.endedEarly && r.next < r.journal.records.size())
        Differs(r, std::string("the program ended where the journal holds ") +
                       DescribeKind(KindOf(r.journal.records[r.next])));
    JournalVerdict verdict;
    verdict.replayed = true;
    verdict.exitCode = r.differsFrom ? kReplayDiffers : r.endedEarly ? kReplayEndedEarly : kReplayMatches;
    verdict.line = VerdictLine(r);
    if (r.frame > 1) {
        const int64_t ms = r.lastFrameEndMs - r.firstFrameEndMs;
        verdict.timing = u"Replay: frames 1 to " + Widen(std::to_string(r.frame - 1)) + u" drawn in " +
                         Widen(std::to_string(ms)) + u" ms (recorded in " +
                         Widen(std::to_string(r.viewer->RecordedSpanMs(r.frame - 1))) + u" ms, behind by " +
                         Widen(std::to_string(r.viewer->BehindMs())) + u" ms)";
    }
    return verdict;
}

} // namespace journal
