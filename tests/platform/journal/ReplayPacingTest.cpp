// Watching a replay: at every pace the replayed run is the recorded one, digest for digest and
// pose for pose, while the frames come at the recorded times over the speed; the viewer's keys
// pause, step, change the speed and turn the debug view; a replay stops on the first frame that
// differs and at Stop=; and its line is drawn over its frames only, the verdict on the held last
// one. The headless clock moves by 3 ms with each pump of the live queue, so a paced replay's
// waits are counted in pumps, not slept.
#include "platform/headless/HeadlessProgram.h"
#include "platform/headless/RecordedCalls.h"
#include "platform/journal/JournalFormat.h"
#include "shell/Text.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/TempPath.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kLineColor = 0xFF80FFFFu;   // the replay line's

// The poses and the mouse total as each frame's pump leaves them, by frame: a replay's waits
// pump the live queue many times between two frames, and the frame's own pump comes last.
using PosesByFrame = std::map<uint32_t, std::vector<float>>;

struct Watched {
    int exitCode = 0;
    std::string console;
    PosesByFrame trace;
    std::vector<std::string> lines;   // the replay's line each time it changed on the screen
};

void Follow(HeadlessRun& run, Watched& watched)
{
    Watched* out = &watched;
    run.AfterPump([out](App& app, int) {
        std::vector<float>& poses = out->trace[app.frameCounter];
        poses.clear();
        for (const auto& object : app.simulation.sceneObjects) {
            const Mat4 m = object->worldMatrix();
            poses.insert(poses.end(), &m.m[0][0], &m.m[0][0] + 16);
        }
        poses.push_back(app.input.mouse.totalX);
        for (const headless::TextRecord& text : headless::Texts())
            if (text.color == kLineColor && (out->lines.empty() || out->lines.back() != text.ascii()))
                out->lines.push_back(text.ascii());
    });
}

const std::string kPacedConfig = "[display]\nWindowWidth=1024\nWindowHeight=768\n";

struct Recording {
    fs::path journal;
    uint32_t frames = 0;
    Watched watched;
};

// Walking, a jump, a turn of the camera and the debug view, at 60 frames a second with an
// uneven frame now and then (and whatever the caller's clock script adds).
Recording Record(const std::string& name, const std::function<void()>& clock = {})
{
    Recording recording;
    recording.journal = TempPath(name);
    HeadlessRun run;
    headless::SetRecording(headless::Recording::LastFrame);
    run.Config(kPacedConfig + "[journal]\nRecord=" + recording.journal.string() + "\n");
    headless::SetClock(400, 17);
    for (int frame = 5; frame < 300; frame += 11)
        headless::SetClockAt(frame, 400 + frame * 17 + 9);
    if (clock)
        clock();
    headless::At(10).KeyDown(0x57).Mouse(0, 30, -12);
    headless::At(40).KeyDown(0x20);
    headless::At(44).KeyUp(0x20).WindowKeyDown(0x76);
    headless::At(90).KeyUp(0x57).Mouse(0, -80, 20);
    headless::At(120).KeyDown(0x41);
    Follow(run, recording.watched);
    recording.watched.exitCode = run.Run(240);
    recording.frames = run.app->frameCounter;
    return recording;
}

Watched Watch(const Recording& recording, const std::string& keys, const std::function<void()>& live = {},
              const fs::path& journal = {})
{
    Watched watched;
    HeadlessRun run;
    headless::SetRecording(headless::Recording::LastFrame);
    run.Config("[journal]\nReplay=" + (journal.empty() ? recording.journal : journal).string() + "\n" + keys);
    headless::SetClock(5, 3);
    if (live)
        live();
    Follow(run, watched);
    watched.exitCode = run.Run(60000);
    watched.console = NarrowAscii(headless::ConsoleText());
    return watched;
}

std::string Verdict(const std::string& console)
{
    const size_t at = console.rfind("Replay: ");
    return at == std::string::npos ? "" : console.substr(at, console.find('\n', at) - at);
}

// "Replay: frames 1 to N drawn in X ms (recorded in Y ms, behind by Z ms)"
struct Timing {
    double drawn = -1, recorded = -1, behind = -1;
};
Timing TimingOf(const std::string& console)
{
    std::smatch match;
    if (!std::regex_search(console, match,
                           std::regex("drawn in ([0-9]+) ms \\(recorded in ([0-9]+) ms, behind by (-?[0-9]+) ms\\)")))
        return {};
    return {std::stod(match[1]), std::stod(match[2]), std::stod(match[3])};
}

TEST(ReplayPace, EveryPaceReplaysTheSameRunAndShowsItsFramesAtTheirTimesOverTheSpeed)
{
    const Recording recording = Record("paced.journal");
    ASSERT_EQ(recording.watched.exitCode, 0);
    const struct {
        const char* pace;
        double speed;
    } cases[] = {{"0.25", 0.25}, {"0.5", 0.5}, {"1", 1}, {"2", 2}, {"4", 4}, {"max", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pace);
        const Watched watched = Watch(recording, std::string("Pace=") + c.pace + "\nHold=0\n");
        EXPECT_EQ(watched.exitCode, 0) << watched.console;
        EXPECT_EQ(Verdict(watched.console), "Replay: " + std::to_string(recording.frames) + " frames, all digests match");
        EXPECT_EQ(watched.trace, recording.watched.trace) << "the same poses after every frame";
        const auto [drawn, recorded, behind] = TimingOf(watched.console);
        ASSERT_GT(recorded, 3000);
        EXPECT_LE(behind, 3) << "the pumps keep up with every pace";
        if (c.speed > 0) {
            // Each frame waits for its time; the live clock moves in 3 ms pumps.
            EXPECT_NEAR(drawn, recorded / c.speed, 8) << watched.console;
        } else {
            EXPECT_LT(drawn, recorded / 4) << "as fast as the pumps go";
        }
    }
    fs::remove(recording.journal);
}

TEST(ReplayPace, TheViewersKeysPauseStepChangeTheSpeedAndResumeWithoutChangingTheRun)
{
    const Recording recording = Record("keys.journal");
    // Pumps of the live queue, not frames: a paused replay pumps every 3 ms of the live clock.
    const Watched watched = Watch(recording, "Pace=1\n", [] {
        headless::At(150).WindowKeyDown(0x20);   // Space
        headless::At(300).WindowKeyDown(0x27);   // Right, three times
        headless::At(320).WindowKeyDown(0x27);
        headless::At(340).WindowKeyDown(0x27);
        headless::At(360).WindowKeyDown(0x76);   // F7: the debug view the other way
        headless::At(380).WindowKeyDown(0x26);   // Up
        headless::At(400).WindowKeyDown(0x20);   // Space again
        headless::At(2500).WindowKeyDown(0x1B);  // Escape, on the held last frame
    });
    EXPECT_EQ(watched.exitCode, 0) << watched.console;
    EXPECT_EQ(Verdict(watched.console), "Replay: " + std::to_string(recording.frames) + " frames, all digests match");
    for (const auto& [frame, poses] : recording.watched.trace)
        EXPECT_EQ(watched.trace.at(frame), poses) << frame;

    std::smatch match;
    ASSERT_TRUE(std::regex_search(watched.console, match, std::regex("Journal: paused at frame ([0-9]+), 1x\n")))
        << watched.console;
    const int paused = std::stoi(match[1]);
    const std::string steps = "Journal: stepped to frame " + std::to_string(paused + 1) + "\nJournal: stepped to frame " +
                              std::to_string(paused + 2) + "\nJournal: stepped to frame " + std::to_string(paused + 3) +
                              "\nJournal: speed 2x\nJournal: playing from frame " + std::to_string(paused + 3) + ", 2x\n";
    EXPECT_NE(watched.console.find(steps), std::string::npos) << watched.console;

    const std::string total = " of " + std::to_string(recording.frames);
    const auto shown = [&](const std::string& line) {
        return std::find(watched.lines.begin(), watched.lines.end(), line) != watched.lines.end();
    };
    EXPECT_TRUE(shown("Replay: frame " + std::to_string(paused) + total + ", 1x, paused")) << "drawn again when paused";
    EXPECT_TRUE(shown("Replay: frame " + std::to_string(paused + 3) + total + ", 1x, paused"));
    EXPECT_TRUE(shown("Replay: frame " + std::to_string(paused + 3) + total + ", 2x, paused")) << "Up, while paused";
    EXPECT_TRUE(shown("Replay: frame " + std::to_string(paused + 4) + total + ", 2x"));
    EXPECT_EQ(watched.lines.back(),
              "Replay: " + std::to_string(recording.frames) + " frames, all digests match; Escape ends the replay")
        << "the verdict stays on the held last frame";
    fs::remove(recording.journal);
}

TEST(ReplayPace, StopPausesAtItsFrameAndAFrameThatDiffersIsHeldWithWhatDiffers)
{
    const Recording recording = Record("stop.journal");
    const Watched stopped = Watch(recording, "Pace=max\nStop=100\n", [] { headless::At(400).WindowKeyDown(0x20); });
    EXPECT_EQ(stopped.exitCode, 0);
    EXPECT_NE(stopped.console.find("Journal: paused at frame 100 (Stop=100)\n"), std::string::npos) << stopped.console;
    EXPECT_NE(std::find(stopped.lines.begin(), stopped.lines.end(),
                        "Replay: frame 100 of " + std::to_string(recording.frames) + ", max, paused"),
              stopped.lines.end());
    EXPECT_EQ(Verdict(stopped.console), "Replay: " + std::to_string(recording.frames) + " frames, all digests match")
        << "at max the played-out replay ends by itself";

    // W read as S from frame 10 on: the player walks the other way.
    std::ostringstream bytes;
    {
        std::ifstream file(recording.journal, std::ios::binary);   // closed before the file is removed
        bytes << file.rdbuf();
    }
    journal::Journal parsed;
    std::string error;
    ASSERT_TRUE(journal::ParseJournal(bytes.str(), parsed, error)) << error;
    for (journal::Record& record : parsed.records)
        if (auto* raw = std::get_if<journal::RawInputReading>(&record); raw && raw->report.keyboard.virtualKey == 0x57)
            raw->report.keyboard.virtualKey = 0x53;
    const std::string changed = journal::EncodeJournal(parsed.header, parsed.records);
    const fs::path changedPath = TempPath("stop-changed.journal");
    std::ofstream(changedPath, std::ios::binary) << changed;

    const Watched differs = Watch(recording, "", [] { headless::At(3000).WindowKeyDown(0x1B); }, changedPath);
    EXPECT_EQ(differs.exitCode, 3);
    EXPECT_NE(differs.console.find("Journal: paused at frame 10 (digests differ: player, the camera"), std::string::npos)
        << differs.console;
    EXPECT_EQ(Verdict(differs.console).rfind("Replay: digests differ from frame 10 (player, the camera", 0), 0u);
    EXPECT_EQ(differs.trace.rbegin()->first, 11u) << "held on frame 10, not run on past it";
    ASSERT_FALSE(differs.lines.empty());
    EXPECT_EQ(differs.lines.back().rfind("Replay: frame 10 of " + std::to_string(recording.frames) +
                                             ", 1x, paused; digests differ from frame 10 (player, the camera",
                                         0),
              0u)
        << differs.lines.back();
    fs::remove(changedPath);
    fs::remove(recording.journal);
}

// A session whose clock stood still for ten minutes, or jumped by 2^40 ms: each pause is shown
// as the longest interval, so the replay ends, on time, rather than waiting out the pause.
TEST(ReplayPace, ARecordedPauseOfMinutesOrAClockThatJumpedIsShownAsTheLongestInterval)
{
    const struct {
        const char* what;
        int64_t at100, after;   // the clock of frame 100, and by how much the frames after it are later
    } cases[] = {{"ten minutes", 400 + 100 * 17 + 600000, 600000}, {"2^40 ms, then back", int64_t{1} << 40, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Recording recording = Record("paused.journal", [&c] {
            headless::SetClockAt(100, c.at100);
            for (int frame = 101; frame <= 240; ++frame)
                headless::SetClockAt(frame, 400 + frame * 17 + c.after);
        });
        ASSERT_EQ(recording.watched.exitCode, 0);
        const Watched watched = Watch(recording, "Pace=1\nHold=0\n");
        EXPECT_EQ(watched.exitCode, 0) << watched.console;
        EXPECT_EQ(Verdict(watched.console), "Replay: " + std::to_string(recording.frames) + " frames, all digests match");
        const auto [drawn, recorded, behind] = TimingOf(watched.console);
        // 239 intervals of about 17 ms, and one of the longest (or two, for a clock that went back).
        EXPECT_NEAR(recorded, 238 * 17 + 1000, 200) << watched.console;
        EXPECT_NEAR(drawn, recorded, 8) << watched.console;
        fs::remove(recording.journal);
    }
}

// The headless program has no one at its window: a replay there ends with its verdict where a
// viewer would be waited for, at every pace, held or not, and prints it.
TEST(ReplayPace, TheHeadlessProgramEndsAReplayWithItsVerdictAtEveryPace)
{
    const Recording recording = Record("headless.journal");
    const fs::path config = TempPath("headless-replay.ini");
    const std::string matches = "Replay: " + std::to_string(recording.frames) + " frames, all digests match\n";
    const struct {
        const char* keys;
        std::string said;
    } cases[] = {
        {"", matches},   // the default pace, 1, which holds the last frame
        {"Pace=0.25\n", matches},
        {"Pace=2\n", matches},
        {"Pace=4\n", matches},
        {"Pace=max\nHold=1\n", matches},
        {"Pace=max\nStop=100\n", "Replay: ended early, after 101 of " + std::to_string(recording.frames) + " frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        std::ofstream(config, std::ios::binary) << "[journal]\nReplay=" << recording.journal.string() << "\n" << c.keys;
        // Far more passes of the pump than the slowest pace needs (its live clock moves 16 ms a
        // pass): a replay still running then did not end by itself.
        const headless::ProgramRun run = headless::RunProgram(config.string().c_str(), 20000);
        EXPECT_EQ(run.exitCode, c.said == matches ? 0 : 4) << run.printed;
        EXPECT_NE(run.printed.find(c.said), std::string::npos) << run.printed;
        EXPECT_LT(headless::FrameIndex(), 20000);
    }
    fs::remove(config);
    fs::remove(recording.journal);
}

TEST(ReplayPace, OnlyAReplayDrawsALineOverItsFrames)
{
    const Recording recording = Record("line.journal");
    EXPECT_TRUE(recording.watched.lines.empty()) << recording.watched.lines.front();
    HeadlessRun plain;
    Watched played;
    Follow(plain, played);
    plain.Run(60);
    EXPECT_TRUE(played.lines.empty());
    fs::remove(recording.journal);
}

} // namespace
