// The replay viewer's decisions: when each recorded frame is due at each speed, what the keys
// do, and the line it shows. The clock is a number the test passes in.
#include "platform/journal/JournalSettings.h"
#include "platform/journal/ReplayViewer.h"
#include "shell/Text.h"
#include <gtest/gtest.h>

namespace {

using Kind = ReplayViewer::Turn::Kind;
using Key = ReplayViewer::Key;

// Frames recorded 16 or 17 ms apart, as a 60 Hz screen gives them, from 400 ms on.
std::vector<int64_t> RecordedClocks(int frames)
{
    std::vector<int64_t> clocks;
    for (int k = 0; k < frames; ++k)
        clocks.push_back(400 + k * 50 / 3);
    return clocks;
}

std::string Line(const ReplayViewer& viewer, uint32_t frame, int64_t now)
{
    return NarrowAscii(viewer.Line(frame, 100, now));
}

TEST(ReplayViewer, EachFrameIsDueAtItsRecordedTimeOverTheSpeed)
{
    const struct {
        double pace;
        int64_t wait;   // frame 3 (50 ms after frame 0 when recorded), asked right after frame 0
    } cases[] = {{0.25, 200}, {0.5, 100}, {1, 50}, {2, 25}, {4, 13}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pace);
        ReplayViewer viewer(c.pace, RecordedClocks(10));
        EXPECT_EQ(viewer.Before(0, 5000).kind, Kind::Run) << "the first frame sets the schedule";
        const ReplayViewer::Turn turn = viewer.Before(3, 5000);
        EXPECT_EQ(turn.kind, c.wait ? Kind::Wait : Kind::Run);
        EXPECT_EQ(turn.waitMs, c.wait);
        EXPECT_EQ(viewer.Before(3, 5000 + c.wait).kind, Kind::Run);
        EXPECT_EQ(viewer.Before(3, 5000 + c.wait + 40).kind, Kind::Run) << "a late frame runs at once";
    }
}

// A recorded pause of minutes, a clock that jumped by 2^40 ms or went back, or the readings at
// the ends of the range: no frame waits longer than the longest interval over the speed.
TEST(ReplayViewer, NoFrameWaitsLongerThanTheLongestIntervalOverTheSpeed)
{
    const int64_t longest = ReplayViewer::kLongestIntervalMs;
    const std::vector<int64_t> clocks = {400,       416,       416 + 600000, int64_t{1} << 40, (int64_t{1} << 40) + 17,
                                         INT64_MIN, INT64_MAX, INT64_MIN,    0,                16};
    const struct {
        double pace;
        std::vector<int64_t> waits;   // before each frame after the first, each asked when the one before ran
    } cases[] = {
        {1, {16, longest, longest, 17, 0, longest, 0, longest, 16}},
        {0.125, {128, 8 * longest, 8 * longest, 136, 0, 8 * longest, 0, 8 * longest, 128}},
        {8, {2, 125, 125, 3, 0, 125, 0, 125, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pace);
        ReplayViewer viewer(c.pace, clocks);
        int64_t now = 1000;
        ASSERT_EQ(viewer.Before(0, now).kind, Kind::Run);
        for (uint32_t frame = 1; frame < clocks.size(); ++frame) {
            SCOPED_TRACE(frame);
            const ReplayViewer::Turn turn = viewer.Before(frame, now);
            const int64_t wait = turn.kind == Kind::Wait ? turn.waitMs : 0;
            EXPECT_EQ(wait, c.waits[frame - 1]);
            now += wait;
            EXPECT_EQ(viewer.Before(frame, now).kind, Kind::Run);
        }
        EXPECT_EQ(viewer.RecordedSpanMs(static_cast<uint32_t>(clocks.size() - 1)), 16 + 4 * longest + 17 + 16)
            << "the recorded time as it is shown";
    }
}

TEST(ReplayViewer, ALateFrameSaysBehindTheNextOnesCatchUpAndFarBehindTheScheduleMoves)
{
    ReplayViewer viewer(1, RecordedClocks(200));
    viewer.Before(0, 1000);
    EXPECT_EQ(Line(viewer, 0, 1000), "Replay: frame 0 of 100, 1x");
    // Frame 6 was due at 1100; drawn at 1300 it is 200 ms late.
    const ReplayViewer::Turn late = viewer.Before(6, 1300);
    EXPECT_EQ(late.kind, Kind::Run);
    EXPECT_TRUE(late.fellBehind);
    EXPECT_EQ(Line(viewer, 6, 1300), "Replay: frame 6 of 100, 1x, behind");
    EXPECT_EQ(viewer.BehindMs(), 200);
    // Frame 9 (due at 1150) comes at once: the stall costs no time over the replay.
    const ReplayViewer::Turn catchingUp = viewer.Before(9, 1300);
    EXPECT_EQ(catchingUp.kind, Kind::Run);
    EXPECT_FALSE(catchingUp.fellBehind) << "late again while the line says so: said once";
    EXPECT_EQ(viewer.Before(30, 1300).kind, Kind::Wait) << "caught up: frame 30 is due at 1500";
    EXPECT_EQ(Line(viewer, 30, 1300 + ReplayViewer::kBehindShownMs), "Replay: frame 30 of 100, 1x")
        << "the word goes once the replay keeps up";

    // Frame 60 (due at 2000) drawn at 3200: too far behind to catch up; from there on the frames
    // keep their recorded spacing from 3200.
    const ReplayViewer::Turn farBehind = viewer.Before(60, 3200);
    EXPECT_EQ(farBehind.kind, Kind::Run);
    EXPECT_TRUE(farBehind.fellBehind);
    const ReplayViewer::Turn next = viewer.Before(63, 3200);
    EXPECT_EQ(next.kind, Kind::Wait);
    EXPECT_EQ(next.waitMs, 50);
    EXPECT_EQ(viewer.BehindMs(), 1200) << "the stall that was caught up costs nothing; the one given up is counted";
}

TEST(ReplayViewer, SpaceHoldsRightStepsOneFrameAtATimeAndResumingStartsFromNow)
{
    ReplayViewer viewer(1, RecordedClocks(100));
    viewer.Before(0, 0);
    EXPECT_EQ(NarrowAscii(viewer.Press(Key::PauseOrResume, 0)), "Journal: paused at frame 0, 1x");
    EXPECT_EQ(Line(viewer, 0, 10), "Replay: frame 0 of 100, 1x, paused");
    EXPECT_EQ(viewer.Before(1, 5000).kind, Kind::Paused) << "however late, a paused replay waits";
    for (uint32_t frame = 1; frame <= 3; ++frame) {
        viewer.Press(Key::Step, frame - 1);
        EXPECT_EQ(viewer.Before(frame, 5000).kind, Kind::Step);
        EXPECT_EQ(viewer.Before(frame + 1, 5000).kind, Kind::Paused) << "one frame per Right";
    }
    EXPECT_EQ(NarrowAscii(viewer.Press(Key::PauseOrResume, 3)), "Journal: playing from frame 3, 1x");
    EXPECT_EQ(viewer.Before(4, 9000).kind, Kind::Run);
    EXPECT_EQ(viewer.Before(5, 9000).waitMs, 17) << "the schedule starts again at the resume";
    EXPECT_EQ(Line(viewer, 5, 9000), "Replay: frame 5 of 100, 1x") << "a pause is not being behind";
    EXPECT_TRUE(viewer.Press(Key::Step, 5).empty());
    EXPECT_EQ(viewer.Before(5, 9017).kind, Kind::Run) << "Right does nothing while playing";
}

TEST(ReplayViewer, UpAndDownDoubleAndHalveTheSpeedBetweenAnEighthAndEight)
{
    ReplayViewer viewer(1, RecordedClocks(10));
    std::vector<std::string> said;
    for (int i = 0; i < 5; ++i)
        said.push_back(NarrowAscii(viewer.Press(Key::Faster, 0)));
    EXPECT_EQ(said, (std::vector<std::string>{"Journal: speed 2x", "Journal: speed 4x", "Journal: speed 8x", "", ""}));
    said.clear();
    for (int i = 0; i < 8; ++i)
        said.push_back(NarrowAscii(viewer.Press(Key::Slower, 0)));
    EXPECT_EQ(said, (std::vector<std::string>{"Journal: speed 4x", "Journal: speed 2x", "Journal: speed 1x",
                                              "Journal: speed 1/2x", "Journal: speed 1/4x", "Journal: speed 1/8x", "",
                                              ""}));
    // At an eighth, frame 3 comes 8 x 50 ms after frame 0.
    viewer.Before(0, 0);
    EXPECT_EQ(viewer.Before(3, 0).waitMs, 400);

    ReplayViewer fastest(0, RecordedClocks(10));
    EXPECT_EQ(NarrowAscii(fastest.Press(Key::Slower, 0)), "Journal: speed 8x") << "from max down to the fastest pace";
}

TEST(ReplayViewer, F7TurnsTheDebugViewTheOtherWayAndBack)
{
    ReplayViewer viewer(1, RecordedClocks(10));
    EXPECT_FALSE(viewer.debugViewFlipped());
    viewer.Press(Key::DebugView, 0);
    EXPECT_TRUE(viewer.debugViewFlipped());
    viewer.Press(Key::DebugView, 0);
    EXPECT_FALSE(viewer.debugViewFlipped());
}

TEST(JournalSettings, NotesAreCutAndEveryValueIsCheckedAlike)
{
    const struct {
        const char* what;
        std::u16string record, replay, pace, stop, hold;
        bool ok;
        std::string error;   // a part of it
    } cases[] = {
        {"notes after the names", u"session.journal    ; this run writes", u"", u"", u"", u"", true, ""},
        {"a name with a semicolon inside", u"a;b.journal", u"", u"", u"", u"", true, ""},
        {"a note and nothing else", u"; nothing", u"", u"", u"", u"", true, ""},
        {"every pace", u"", u"x.journal", u"0.25", u"567 ; the jump", u"1", true, ""},
        {"max in capitals", u"", u"x.journal", u"MAX", u"", u"", true, ""},
        {"an unknown pace", u"", u"x.journal", u"3", u"", u"", false, "Pace=3 is not a speed this program knows"},
        {"a negative stop", u"", u"x.journal", u"", u"-1", u"", false, "Stop=-1 is not a frame number"},
        {"a stop past 32 bits", u"", u"x.journal", u"", u"4294967296", u"", false, "not a frame number"},
        {"both names", u"a.journal", u"b.journal", u"", u"", u"", false, "sets both Record and Replay"},
        {"a lone high surrogate", std::u16string(u"x") + char16_t(0xD800) + u".journal", u"", u"", u"", u"", false,
         "Record names no file that can be opened"},
        {"a lone low surrogate", u"", std::u16string(1, char16_t(0xDC01)), u"", u"", u"", false,
         "Replay names no file that can be opened"},
        {"a whole pair", std::u16string(u"\U0001F600.journal"), u"", u"", u"", u"", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = [&](const char16_t* key) -> std::u16string {
            const std::u16string k = key;
            return k == u"Record" ? c.record : k == u"Replay" ? c.replay : k == u"Pace" ? c.pace : k == u"Stop" ? c.stop : c.hold;
        };
        JournalSettings settings;
        std::u16string error;
        EXPECT_EQ(ReadJournalSettings(read, settings, error), c.ok) << NarrowAscii(error);
        EXPECT_NE(NarrowAscii(error).find(c.error), std::string::npos) << NarrowAscii(error);
    }

    JournalSettings settings;
    std::u16string error;
    const auto read = [](const char16_t* key) -> std::u16string {
        const std::u16string k = key;
        return k == u"Replay" ? u"session.journal\t; mine" : k == u"Pace" ? u"0.25 ; slow" : k == u"Stop" ? u"567" : u"";
    };
    ASSERT_TRUE(ReadJournalSettings(read, settings, error));
    EXPECT_EQ(settings.replay, u"session.journal");
    EXPECT_EQ(settings.pace, 0.25);
    EXPECT_EQ(settings.stop, 567u);
    EXPECT_FALSE(settings.hold.has_value());
}

} // namespace
