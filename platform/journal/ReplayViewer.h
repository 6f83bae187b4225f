#pragma once
// The viewer of a replay: when each recorded frame is due at the chosen speed, what the
// viewer's keys do, and the line the screen shows. It only decides; the session journal asks it
// between frames, with the live clock, and does the waiting (ReplayPacing.cpp). Every backend
// shares it, since it sits with the journal in front of them.
#include <cstdint>
#include <climits>
#include <string>
#include <vector>

class ReplayViewer {
public:
    static constexpr double kSlowest = 1.0 / 8, kFastest = 8;
    // A frame shown more than kLateMs after its time makes the line say "behind" for a while;
    // the frames after it come at once until the replay has caught up (a moment's stall costs
    // no time over the whole replay). Behind by more than kCatchUpMs, the replay gives up
    // catching up: the schedule starts again from the live clock, so the session does not race.
    static constexpr int64_t kLateMs = 100, kBehindShownMs = 1000, kCatchUpMs = 1000;
    // A recorded pause between two frames longer than this (the window minimised, the computer
    // asleep, a clock that jumped) is shown as this long: a replay never waits minutes for one
    // frame. A clock that went back shows its frame at once.
    static constexpr int64_t kLongestIntervalMs = 1000;

    // pace: speed against the recorded clock, 0 = as fast as possible. frameClockMs: the
    // recorded clock of each frame (the journal's first clock reading in it).
    ReplayViewer(double pace, const std::vector<int64_t>& frameClockMs);

    enum class Key { PauseOrResume, Step, Faster, Slower, DebugView };
    // A key of the viewer's, with frame shown; a sentence for the console when it changed
    // something.
    std::u16string Press(Key key, uint32_t shownFrame);

    // Before frame `frame` runs. Run: now; Step: now, one frame while paused; Wait: not before
    // waitMs more; Paused: until a key.
    struct Turn {
        enum class Kind { Run, Step, Wait, Paused } kind;
        int64_t waitMs = 0;
        bool fellBehind = false;   // Run, late, and the line did not say "behind" until now
    };
    Turn Before(uint32_t frame, int64_t nowMs);

    // Pauses with the frame on the screen, saying why on the console (empty: already paused).
    std::u16string PauseAt(uint32_t frame, const std::u16string& why);

    // "Replay: frame 567 of 3600, 1x, paused, behind".
    std::u16string Line(uint32_t frame, uint32_t frames, int64_t nowMs) const;

    bool paused() const { return paused_; }
    bool asFastAsPossible() const { return speed_ <= 0; }
    bool debugViewFlipped() const { return debugViewFlipped_; }
    // The recorded time from the first frame to this one, in ms, each pause counted as it is
    // shown (at most kLongestIntervalMs).
    int64_t RecordedSpanMs(uint32_t frame) const;
    // The live time the frames so far came later than their schedule, in ms: what this computer
    // could not draw in time (the replay of a session recorded at a frame rate this computer
    // does not reach under its present load takes that much longer than the recorded time).
    int64_t BehindMs() const { return behindMs_ + lastLateMs_; }

private:
    int64_t ClockOf(uint32_t frame) const;

    double speed_;
    std::vector<int64_t> scheduleMs_;   // when each frame is shown at 1x, from the first: the recorded intervals, capped
    bool paused_ = false;
    bool stepPending_ = false;
    bool anchored_ = false;   // the schedule: frame anchorFrame_ was due at anchorMs_
    uint32_t anchorFrame_ = 0;
    int64_t anchorMs_ = 0;
    int64_t behindUntilMs_ = INT64_MIN;
    int64_t behindMs_ = 0;     // lag given up when the schedule moved
    int64_t lastLateMs_ = 0;   // how late the last frame run was
    bool debugViewFlipped_ = false;
};
