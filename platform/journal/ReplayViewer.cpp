// The pace of a replay, the viewer's keys and its line. Implements ReplayViewer.h.
#include "platform/journal/ReplayViewer.h"
#include "platform/journal/JournalSettings.h"
#include <algorithm>
#include <cmath>

namespace {

std::u16string Number(uint64_t value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

} // namespace

ReplayViewer::ReplayViewer(double pace, const std::vector<int64_t>& frameClockMs) : speed_(pace)
{
    scheduleMs_.reserve(frameClockMs.size());
    int64_t at = 0;
    for (size_t i = 0; i < frameClockMs.size(); ++i) {
        if (i > 0 && frameClockMs[i] > frameClockMs[i - 1]) {
            // In unsigned arithmetic: the readings are whatever the clock said, any two of them apart.
            const uint64_t interval = static_cast<uint64_t>(frameClockMs[i]) - static_cast<uint64_t>(frameClockMs[i - 1]);
            at += static_cast<int64_t>(std::min<uint64_t>(interval, kLongestIntervalMs));
        }
        scheduleMs_.push_back(at);
    }
}

int64_t ReplayViewer::ClockOf(uint32_t frame) const
{
    if (scheduleMs_.empty())
        return 0;
    return scheduleMs_[std::min<size_t>(frame, scheduleMs_.size() - 1)];
}

int64_t ReplayViewer::RecordedSpanMs(uint32_t frame) const { return ClockOf(frame) - ClockOf(0); }

std::u16string ReplayViewer::Press(Key key, uint32_t shownFrame)
{
    switch (key) {
    case Key::PauseOrResume:
        paused_ = !paused_;
        stepPending_ = false;
        anchored_ = false;   // a resumed replay goes on from the live clock, not from before the pause
        return (paused_ ? u"Journal: paused at frame " : u"Journal: playing from frame ") + Number(shownFrame) + u", " +
               SpeedText(speed_);
    case Key::Step:
        if (!paused_)
            return {};
        stepPending_ = true;
        return {};
    case Key::Faster:
    case Key::Slower: {
        const double before = speed_;
        if (speed_ <= 0)
            speed_ = key == Key::Slower ? kFastest : 0;
        else
            speed_ = std::clamp(key == Key::Faster ? speed_ * 2 : speed_ / 2, kSlowest, kFastest);
        if (speed_ == before)
            return {};
        anchored_ = false;
        return u"Journal: speed " + SpeedText(speed_);
    }
    case Key::DebugView:
        debugViewFlipped_ = !debugViewFlipped_;
        return {};
    }
    return {};
}

ReplayViewer::Turn ReplayViewer::Before(uint32_t frame, int64_t nowMs)
{
    if (paused_) {
        if (!stepPending_)
            return {Turn::Kind::Paused};
        stepPending_ = false;
        return {Turn::Kind::Step};
    }
    if (speed_ <= 0)
        return {Turn::Kind::Run};
    if (!anchored_) {
        anchored_ = true;
        behindMs_ += lastLateMs_;   // the lateness when the schedule was left stays counted
        lastLateMs_ = 0;
        anchorFrame_ = frame;
        anchorMs_ = nowMs;
        return {Turn::Kind::Run};
    }
    const double recorded = static_cast<double>(ClockOf(frame) - ClockOf(anchorFrame_));
    const int64_t due = anchorMs_ + static_cast<int64_t>(std::ceil(recorded / speed_));
    if (nowMs < due)
        return {Turn::Kind::Wait, due - nowMs};
    Turn turn{Turn::Kind::Run};
    const int64_t late = nowMs - due;
    lastLateMs_ = late;
    if (late > kLateMs) {
        turn.fellBehind = nowMs >= behindUntilMs_;
        behindUntilMs_ = nowMs + kBehindShownMs;
    }
    if (late > kCatchUpMs) {
        behindMs_ += late;
        lastLateMs_ = 0;
        anchorFrame_ = frame;
        anchorMs_ = nowMs;
    }
    return turn;
}

std::u16string ReplayViewer::PauseAt(uint32_t frame, const std::u16string& why)
{
    if (paused_)
        return {};
    paused_ = true;
    stepPending_ = false;
    anchored_ = false;
    return u"Journal: paused at frame " + Number(frame) + u" (" + why + u")";
}

std::u16string ReplayViewer::Line(uint32_t frame, uint32_t frames, int64_t nowMs) const
{
    std::u16string line = u"Replay: frame " + Number(frame) + u" of " + Number(frames) + u", " + SpeedText(speed_);
    if (paused_)
        line += u", paused";
    if (nowMs < behindUntilMs_ && !paused_)
        line += u", behind";
    return line;
}
