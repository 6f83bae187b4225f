// Watching a replay in the real program, as a player does: a session recorded here is replayed at
// its own pace; Space pauses it, Right steps it three frames (the frame counter moves by exactly
// three), Up doubles the speed, Space plays on, and the replay reaches its end with every digest
// matching, its last frame held with the verdict until Escape. The viewer's answers are read from
// the program's console; while paused the game draws nothing new, so the waits here are on those
// lines (the limit only catches a hang), never on a picture standing still.
#include "Scene.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <regex>
#include <thread>

namespace {

using namespace e2e;

// The console without the terminal's control sequences.
std::string Console(const GameRun& run)
{
    return std::regex_replace(run.Log(), std::regex("\x1b\\[[0-9;?]*[A-Za-z]|\r"), "");
}

// Waits until the console holds a line matching pattern; its first group, or nothing on an early
// end or a hang: neither a frame drawn nor a line written for the limit. A busy machine draws the
// replay slowly, and only makes this wait longer.
std::optional<std::string> WaitForLine(GameRun& run, const std::string& pattern)
{
    const std::regex line(pattern);
    auto lastProgress = Clock::now();
    int frames = run.FramesPresented();
    size_t written = 0;
    for (;;) {
        std::smatch match;
        const std::string console = Console(run);
        if (std::regex_search(console, match, line))
            return match.size() > 1 ? match[1].str() : match[0].str();
        if (!run.Running())
            return std::nullopt;
        const int framesNow = run.FramesPresented();
        if (framesNow != frames || console.size() != written) {
            frames = framesNow;
            written = console.size();
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress > kGenerousTimeout) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

TEST(ReplayViewing, PauseStepThreeFramesDoubleTheSpeedResumeAndReachTheEndWithEveryDigestMatching)
{
    GameRun::Options recordOptions;
    recordOptions.name = "viewing-record";
    recordOptions.config = std::string(kConfig) + "[journal]\nRecord=viewed.journal\n";
    GameRun record(recordOptions);
    ASSERT_TRUE(record.WaitForMainWindow()) << record.Log();
    Image shot;
    ASSERT_TRUE(record.WaitFor("ready", Ready, shot)) << Seen(shot, kKeyW);
    record.Xdotool("keydown w");
    record.WaitForFrames(240);
    record.Xdotool("keyup w");
    HoldForFrames(record, "space");
    record.Xdotool("keydown d");
    record.WaitForFrames(120);
    record.Xdotool("keyup d");
    Quit(record);
    const std::string journal = record.Folder() + "/viewed.journal";
    ASSERT_TRUE(std::filesystem::exists(journal));
    EXPECT_FALSE(std::filesystem::exists(journal + ".partial")) << "the recording took the journal's place";

    GameRun::Options options;
    options.name = "viewing-replay";
    options.config = std::string(kConfig) + "[journal]\nReplay=" + journal + "\nPace=1\n";
    options.underPseudoTerminal = true;
    GameRun run(options);
    ASSERT_TRUE(run.WaitForMainWindow()) << run.Log();
    ASSERT_TRUE(run.WaitForFrames(60)) << run.Log();

    run.Xdotool("key space");
    const auto pausedLine = WaitForLine(run, "Journal: paused at frame ([0-9]+), 1x");
    ASSERT_TRUE(pausedLine) << Console(run);
    const int pausedAt = std::stoi(*pausedLine);
    for (int step = 1; step <= 3; ++step) {
        run.Xdotool("key Right");
        ASSERT_TRUE(WaitForLine(run, "Journal: stepped to frame " + std::to_string(pausedAt + step) + "\n"))
            << Console(run);
    }
    EXPECT_EQ(Console(run).find("Journal: stepped to frame " + std::to_string(pausedAt + 4)), std::string::npos)
        << "three steps moved the counter by exactly three";
    // The line in the bottom-left corner: yellowish text over the dark blue floor, where nothing
    // else of the picture is yellow.
    const Image paused = Screenshot("viewing-paused");
    int lit = 0;
    for (int y = kHeight - 40; y < kHeight - 8; ++y)
        for (int x = 8; x < 600; ++x) {
            const Rgb c = paused.At(x, y);
            lit += c.r > 120 && c.g > 120 && c.b + 30 < c.r;
        }
    EXPECT_GT(lit, 100) << "no replay line in " << paused.path;
    run.Xdotool("key Up");
    ASSERT_TRUE(WaitForLine(run, "Journal: speed 2x")) << Console(run);
    run.Xdotool("key space");
    ASSERT_TRUE(WaitForLine(run, "Journal: playing from frame " + std::to_string(pausedAt + 3) + ", 2x"))
        << Console(run);

    ASSERT_TRUE(WaitForLine(run, "Journal: the replay holds its last frame")) << Console(run);
    run.Xdotool("key Escape");
    const auto code = run.WaitForExit();
    ASSERT_TRUE(code.has_value()) << Console(run);
    EXPECT_EQ(*code, 0) << Console(run);
    const auto verdict = WaitForLine(run, "(Replay: [0-9]+ frames, all digests match)");
    EXPECT_TRUE(verdict) << Console(run);
}

} // namespace
