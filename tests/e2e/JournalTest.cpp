// The session journal in the real program: a minute played with keys, mouse, wheel, jumps, R, F7
// and the followed object stepped is recorded, then replayed three times, and every digest
// matches. With GLIMMERFEN_JOURNALS set (a folder the end-to-end scripts share), the journal is
// left there for the other builds, which replay it in make journals-across: the two end-to-end
// runs then need nothing of each other and go side by side.
#include "Journals.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>

namespace {

using namespace e2e;
namespace fs = std::filesystem;

// A minute of play at 60 frames a second: the script goes round until the game has drawn this many.
constexpr int kSessionFrames = 3600;

TEST(Journal, APlayedMinuteReplaysThreeTimesWithEveryDigestMatching)
{
    GameRun::Options options;
    options.name = "journal-record";
    options.config = std::string(kConfig) + "[journal]\nRecord=session.journal\n";
    options.underPseudoTerminal = true;
    GameRun run(options);
    ASSERT_TRUE(run.WaitForMainWindow()) << run.Log();
    Image shot;
    ASSERT_TRUE(run.WaitFor("ready", Ready, shot)) << Seen(shot, kKeyW);
    // Walking, sprinting and jumping, the camera turned and zoomed, the debug view, the followed
    // object stepped and the scene reset: each step held for frames, not for time.
    const auto hold = [&](const std::string& keys, int frames) { run.HoldKeys(keys, frames); };
    for (int round = 0; run.Running() && run.FramesPresented() < kSessionFrames; ++round) {
        hold("w", 90);
        run.Xdotool("mousemove_relative -- 60 -20");
        HoldForFrames(run, "space");
        hold("shift+w", 60);
        run.Xdotool("mousedown 3");
        run.Xdotool("mousemove_relative -- -30 25");
        run.WaitForFrames(10);
        run.Xdotool("mouseup 3");
        hold("a", 40);
        run.Xdotool("click 4");
        hold("d", 40);
        run.Xdotool("click 5");
        hold("s", 60);
        HoldForFrames(run, round % 2 ? "comma" : "period");
        HoldForFrames(run, "F7");
        run.WaitForFrames(30);
        if (round % 3 == 2)
            HoldForFrames(run, "r");
        run.Xdotool("mousemove_relative -- -40 " + std::to_string(round % 2 ? -5 : 5));
    }
    Quit(run);
    const std::string journal = run.Folder() + "/session.journal";
    ASSERT_TRUE(fs::exists(journal)) << run.Log();
    const int frames = run.FramesPresented();
    ASSERT_GE(frames, kSessionFrames);

    for (int replay = 0; replay < 3; ++replay) {
        SCOPED_TRACE("replay " + std::to_string(replay + 1));
        const Replayed replayed = Replay("journal-replay-" + std::to_string(replay + 1), journal);
        ASSERT_TRUE(replayed.exitCode.has_value()) << replayed.log;
        EXPECT_EQ(*replayed.exitCode, 0) << replayed.log;
        EXPECT_TRUE(AllDigestsMatch(replayed.line)) << replayed.log;
        const int replayedFrames = std::atoi(replayed.line.c_str() + 8);
        EXPECT_GE(replayedFrames, frames - 2) << "the whole session was replayed";
    }

    // Left for the other builds first, whatever the checks below find.
    const char* shared = std::getenv("GLIMMERFEN_JOURNALS");
    if (shared) {
        fs::create_directories(shared);
        fs::copy_file(journal, fs::path(shared) / (std::string(Name(LaunchUnderTest())) + ".journal"), fs::copy_options::overwrite_existing);
    }

    // At its own pace the minute takes a minute: the program's live clock over the replayed frames
    // against the recorded clock over the same frames, both as the program reports them. What
    // this machine could not draw in time (a session drawn at the recording's full speed, replayed
    // with both cores busy) the program counts apart, as "behind".
    const Replayed paced = Replay("journal-replay-paced", journal, "Pace=1\nHold=0\n");
    ASSERT_TRUE(paced.exitCode.has_value()) << paced.log;
    EXPECT_EQ(*paced.exitCode, 0) << paced.log;
    std::smatch timing;
    // The terminal Wine writes to wraps long lines: they are joined again.
    const std::string log = std::regex_replace(paced.log, std::regex("\x1b\\[[0-9;?]*[A-Za-z]|\r|\n"), "");
    ASSERT_TRUE(std::regex_search(
        log, timing, std::regex("drawn in ([0-9]+) ms \\(recorded in ([0-9]+) ms, behind by ([0-9]+) ms\\)")))
        << paced.log;
    const double drawn = std::stod(timing[1]), recorded = std::stod(timing[2]), behind = std::stod(timing[3]);
    std::cout << "[journal] pace 1 in the " << Name(LaunchUnderTest()) << " build: " << drawn << " ms for " << recorded
              << " ms recorded, " << behind << " ms of it behind" << std::endl;
    EXPECT_NEAR((drawn - behind) / recorded, 1.0, 0.02);
}

} // namespace
