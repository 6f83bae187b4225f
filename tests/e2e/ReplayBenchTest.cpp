// Both real programs timed on the same frames (make replay-bench): each replays one recorded
// session as fast as it can draw, borderless at 1440 x 900, in alternating rounds so that a change
// of load slows both alike. The frame rate is the replay's own timing of its frames after the
// first, so the start-up is left out.
//
// Environment: GLIMMERFEN_REPLAY_BENCH_ROUNDS (unset: skipped), GLIMMERFEN_REPLAY_BENCH_JOURNAL,
// GLIMMERFEN_WINDOWS_EXE, GLIMMERFEN_NATIVE_EXE, GLIMMERFEN_E2E_OUT, GLIMMERFEN_REPO.
#include "Journals.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <regex>

namespace {

using namespace e2e;

TEST(ReplayBench, BothProgramsDrawTheSameSession)
{
    const char* rounds = std::getenv("GLIMMERFEN_REPLAY_BENCH_ROUNDS");
    if (!rounds || !*rounds)
        GTEST_SKIP() << "GLIMMERFEN_REPLAY_BENCH_ROUNDS is not set (make replay-bench sets it)";
    const std::string journal = std::getenv("GLIMMERFEN_REPLAY_BENCH_JOURNAL");
    const Program programs[] = {{Launch::Native, std::getenv("GLIMMERFEN_NATIVE_EXE")},
                                {Launch::Wine, std::getenv("GLIMMERFEN_WINDOWS_EXE")}};
    std::cout << "[replay-bench] " << journal << ", " << rounds << " rounds" << std::endl;
    for (int round = 1; round <= std::atoi(rounds); ++round)
        for (const Program& program : programs) {
            const std::string name = std::string("bench-") + Name(program.launch) + "-" + std::to_string(round);
            const Replayed replayed = Replay(name, journal, "Pace=max\n", program);
            std::smatch timing;
            const std::string log = std::regex_replace(replayed.log, std::regex("\x1b\\[[0-9;?]*[A-Za-z]|\r|\n"), "");
            ASSERT_TRUE(std::regex_search(log, timing, std::regex("Replay: frames 1 to ([0-9]+) drawn in ([0-9]+) ms")))
                << name << " gave no timing:\n" << replayed.log;
            EXPECT_TRUE(AllDigestsMatch(replayed.line)) << replayed.log;
            const double frames = std::stod(timing[1]), ms = std::stod(timing[2]);
            char line[160];
            std::snprintf(line, sizeof line, "[replay-bench] round %d %-6s %.0f frames in %.0f ms: %.1f fps", round,
                          Name(program.launch), frames, ms, frames * 1000 / ms);
            std::cout << line << std::endl;
        }
}

} // namespace
