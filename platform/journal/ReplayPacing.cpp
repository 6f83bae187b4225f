// Pacing and holding a replay: each frame waits for its time at the viewer's speed, a paused
// replay waits for the viewer's keys, and a held one keeps its last frame on the screen, all
// on the live clock and the live window (the journal's own clock stands still meanwhile).
#include "platform/journal/ReplayPacing.h"
#include "platform/Console.h"
#include "platform/Journal.h"
#include "platform/Live.h"
#include "platform/System.h"
#include "platform/journal/JournalSession.h"
#include <algorithm>
#include <optional>

using namespace journal;

namespace {

// The viewer's keys: Space, Right, Up, Down and F7 (virtual-key codes).
std::optional<ReplayViewer::Key> ViewerKey(uint32_t virtualKey)
{
    switch (virtualKey) {
    case 0x20: return ReplayViewer::Key::PauseOrResume;
    case 0x27: return ReplayViewer::Key::Step;
    case 0x26: return ReplayViewer::Key::Faster;
    case 0x28: return ReplayViewer::Key::Slower;
    case 0x76: return ReplayViewer::Key::DebugView;
    default: return std::nullopt;
    }
}

} // namespace

namespace journal {

bool ReplayLiveProcedure(void*, const WindowEvent& event)
{
    Replayer& r = session().replayer;
    if (event.kind == WindowEventKind::Destroy || (event.kind == WindowEventKind::KeyDown && event.virtualKey == 0x1B))
        Advance(r, ReplayEvent::QuitAsked);
    else if (event.kind == WindowEventKind::KeyDown && r.viewer)
        if (const auto key = ViewerKey(event.virtualKey)) {
            const std::u16string said = r.viewer->Press(*key, r.onScreen);
            if (!said.empty())
                SayOnConsole(said);
        }
    return event.kind != WindowEventKind::Destroy && event.kind != WindowEventKind::MenuKey;
}

void DrainLiveQueue()
{
    PlatformMessage message;
    while (live::PeekNextMessage(message)) {
        if (message.kind == MessageKind::Quit)
            Advance(session().replayer, ReplayEvent::QuitAsked);
        else
            live::TranslateAndDispatch(message);
    }
}

} // namespace journal

ReplayTurn AwaitReplayFrame()
{
    Session& s = session();
    if (s.mode != Mode::Replaying)
        return ReplayTurn::NextFrame;
    Replayer& r = s.replayer;
    Advance(r, ReplayEvent::NextFrame);
    for (;;) {
        if (QuitAsked(r.phase))
            return ReplayTurn::NextFrame;
        if (IsOver(r.phase) || r.next >= r.journal.records.size()) {
            // Played out and held: the held frames need not come faster than a screen shows them.
            if (r.phase == Phase::Holding && !r.viewer->asFastAsPossible())
                SleepMs(15);
            return ReplayTurn::NextFrame;
        }
        const ReplayViewer::Turn turn = r.viewer->Before(r.frame, live::ElapsedClockMs());
        switch (turn.kind) {
        case ReplayViewer::Turn::Kind::Step:
            r.stepping = true;
            [[fallthrough]];
        case ReplayViewer::Turn::Kind::Run:
            r.onScreen = std::min(r.frame, r.journal.frames - 1);
            if (turn.fellBehind)
                SayOnConsole(u"Journal: behind at frame " + Widen(std::to_string(r.frame)) +
                             u": the frames come as fast as this computer draws them");
            return ReplayTurn::NextFrame;
        case ReplayViewer::Turn::Kind::Wait:
            SleepMs(static_cast<uint32_t>(std::min<int64_t>(turn.waitMs, 10)));
            break;
        case ReplayViewer::Turn::Kind::Paused:
            if (!(ReplayScreenNow() == r.onScreenNow)) {
                Advance(r, ReplayEvent::Redraw);
                return ReplayTurn::RedrawFrame;
            }
            SleepMs(10);
            break;
        }
        // The viewer's keys, Escape and the window's own traffic while it waits.
        DrainLiveQueue();
    }
}

ReplayScreen ReplayScreenNow()
{
    Session& s = session();
    if (s.mode != Mode::Replaying)
        return {};
    const Replayer& r = s.replayer;
    ReplayScreen screen;
    screen.debugViewFlipped = r.viewer->debugViewFlipped();
    if (!r.heldLine.empty()) {
        screen.line = r.heldLine;
        return screen;
    }
    screen.line = r.viewer->Line(r.onScreen, r.journal.frames, live::ElapsedClockMs());
    if (r.differsFrom)
        screen.line += u"; digests differ from frame " + Widen(std::to_string(*r.differsFrom)) + u" (" +
                       Widen(r.difference) + u")";
    return screen;
}

bool ReplayAwaitsViewer()
{
    const Session& s = session();
    if (s.mode != Mode::Replaying || QuitAsked(s.replayer.phase))
        return false;
    return s.replayer.phase == Phase::Holding || s.replayer.viewer->paused();
}

void ReplayScreenDrawn(const ReplayScreen& screen)
{
    if (session().mode == Mode::Replaying)
        session().replayer.onScreenNow = screen;
}
