// The device benchmark of the Windows build under Wine (make bench): the game's frame beside two
// floors, in one X server with the same Wine settings, taking turns so that a change of load slows
// both alike:
//   - the bare device (glimmerfen_bare_device: a window, a device, clear and present, nothing of
//     the program), and
//   - the benchmark's own clear+present kind (glimmerfen_device_bench: the program's device with
//     nothing drawn),
// so that any cost of the game's minimum pass shows as the gap between the two floors; and the
// game beside its own picture: the benchmark's replays of a normal and a debug-view game frame,
// recorded on the headless device by glimmerfen_record_frames (built beside the headless
// program), whose pixels must match the program's own drawing of a check frame. Each
// program of a turn is a process of its own, started after the other has ended: the game's window
// is never open while the bare device runs, and Wine runs one program at a time.
// Borderless at the shipped window size: a framed window has its buffer stretched into a smaller
// client area, which alone halves the floor under Wine and would hide the game's own cost.
// The last turn also keeps every frame's time for a while at rest and walking (pacing).
// It prints figures; what it checks is that each program ran and printed the ones it reads, and
// that the replay drew the program's pixels.
//
// Environment: GLIMMERFEN_DEVICE_BENCH_TURNS (unset: skipped), GLIMMERFEN_DEVICE_BENCH_SECONDS and
// GLIMMERFEN_DEVICE_BENCH_ROUNDS (the benchmark's seconds per sample and rounds in each turn),
// GLIMMERFEN_DEVICE_BENCH_PACING (seconds at rest and as many walking, in the last turn; 0: none),
// GLIMMERFEN_HEADLESS_EXE (the recorder is built beside it),
// GLIMMERFEN_WINDOWS_EXE (the benchmark programs are built beside it), GLIMMERFEN_E2E_OUT (the
// working folder), GLIMMERFEN_REPO (config.ini and Shaders/), DISPLAY and Wine's variables.
#include "GameRun.h"
#include "PackageFiles.h"
#include "bench/Median.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace e2e;
namespace fs = std::filesystem;

struct BenchConfig {
    std::string text;
    bool hasBorderless = false;
    int width = 0, height = 0;
};

// The shipped settings, borderless at 0, 0; each line keeps its ending.
BenchConfig BorderlessAtTheCorner(const std::string& shipped)
{
    const std::pair<std::string, std::string> changes[] = {{"Borderless=", "1"}, {"WindowX=", "0"}, {"WindowY=", "0"}};
    BenchConfig config;
    for (std::string line : Lines(shipped)) {
        const std::string ending = !line.empty() && line.back() == '\r' ? "\r" : "";
        for (const auto& [key, value] : changes)
            if (line.starts_with(key)) {
                line = key + value + ending;
                config.hasBorderless = config.hasBorderless || key == "Borderless=";
            }
        if (line.starts_with("WindowWidth="))
            config.width = std::atoi(line.c_str() + 12);
        if (line.starts_with("WindowHeight="))
            config.height = std::atoi(line.c_str() + 13);
        config.text += line + "\n";
    }
    return config;
}

// The figure that follows the pattern at the start of a line of the output; nullopt if none does.
std::optional<double> FigureAfter(const std::string& output, const std::string& pattern)
{
    std::smatch match;
    if (!std::regex_search(output, match, std::regex("(^|\n)" + pattern + "([0-9]+(\\.[0-9]*)?)")))
        return std::nullopt;
    return std::stod(match[2]);
}

TEST(DeviceBench, GameBesideTheBareDeviceAndItsOwnClearAndPresent)
{
    const std::string turnsSetting = Setting("GLIMMERFEN_DEVICE_BENCH_TURNS");
    if (turnsSetting.empty())
        GTEST_SKIP() << "GLIMMERFEN_DEVICE_BENCH_TURNS is not set (make bench sets it)";
    const int turns = std::atoi(turnsSetting.c_str());
    const std::string seconds = Setting("GLIMMERFEN_DEVICE_BENCH_SECONDS");
    const std::string rounds = Setting("GLIMMERFEN_DEVICE_BENCH_ROUNDS");
    ASSERT_GT(turns, 0) << turnsSetting;
    ASSERT_FALSE(seconds.empty() || rounds.empty()) << "GLIMMERFEN_DEVICE_BENCH_SECONDS and _ROUNDS name the samples";
    const fs::path build = fs::path(Setting("GLIMMERFEN_WINDOWS_EXE")).parent_path();
    const std::string work = Setting("GLIMMERFEN_E2E_OUT"), repo = Setting("GLIMMERFEN_REPO");

    const BenchConfig config = BorderlessAtTheCorner(ReadFile(repo + "/config.ini"));
    ASSERT_TRUE(config.hasBorderless) << repo << "/config.ini has no Borderless key";
    ASSERT_GT(config.width * config.height, 0) << repo << "/config.ini names no window size";
    std::ofstream(work + "/config.ini") << config.text;
    fs::copy(repo + "/Shaders", work + "/Shaders", fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    // The frames to replay, recorded at this config's window size.
    const fs::path recorder = fs::path(Setting("GLIMMERFEN_HEADLESS_EXE")).parent_path() / "glimmerfen_record_frames";
    int recorded = -1;
    const std::string recording =
        Capture("cd " + ShellQuote(work) + " && " + ShellQuote(recorder.string()) + " recorded-frames.bin", &recorded);
    ASSERT_EQ(recorded, 0) << "the frames were not recorded:\n" << recording;
    std::cout << recording;
    const std::string pacing = Setting("GLIMMERFEN_DEVICE_BENCH_PACING");

    const std::string size = std::to_string(config.width) + " " + std::to_string(config.height);
    const auto underWine = [&](const char* exe, const std::string& arguments, int& status) {
        const std::string program = ShellQuote((build / exe).string());
        return Capture("cd " + ShellQuote(work) + " && wine " + program + " " + arguments, &status);
    };
    std::istringstream loadAverage(ReadFile("/proc/loadavg"));
    std::string one, five, fifteen;
    loadAverage >> one >> five >> fifteen;
    std::cout << "[device-bench] " << Setting("DISPLAY") << ", window " << size << " borderless, load average: " << one
              << " " << five << " " << fifteen << ", " << std::thread::hardware_concurrency() << " cores" << std::endl;

    std::vector<double> gameOverBare, gameOverOwn, ownOverBare, gameOverReplay, debugOverReplay;
    for (int turn = 1; turn <= turns; ++turn) {
        int status = -1;
        const std::string bareOutput = underWine("glimmerfen_bare_device.exe", size + " 3", status);
        ASSERT_EQ(status, 0) << "the bare device failed:\n" << bareOutput;
        const std::optional<double> bare = FigureAfter(bareOutput, "bare device: ");
        ASSERT_TRUE(bare) << "no frame rate from the bare device:\n" << bareOutput;

        const std::string arguments = seconds + " " + rounds + (turn == turns && !pacing.empty() ? " " + pacing : "");
        const std::string benchOutput = underWine("glimmerfen_device_bench.exe", arguments, status);
        ASSERT_EQ(status, 0) << "the device benchmark failed:\n" << benchOutput;
        // Its table's rows: the kind, then the median frame rate.
        const std::optional<double> own = FigureAfter(benchOutput, "clear\\+present +");
        const std::optional<double> game = FigureAfter(benchOutput, "game +");
        const std::optional<double> replay = FigureAfter(benchOutput, "replay of a game frame +");
        const std::optional<double> gameDebug = FigureAfter(benchOutput, "game, debug view +");
        const std::optional<double> replayDebug = FigureAfter(benchOutput, "replay, debug view +");
        ASSERT_TRUE(own && game && replay && gameDebug && replayDebug)
            << "no clear+present, game or replay rows in the benchmark's table:\n" << benchOutput;
        const std::optional<double> differing = FigureAfter(benchOutput, "replay check: ");
        ASSERT_TRUE(differing) << "no replay check in the benchmark's output:\n" << benchOutput;
        ASSERT_EQ(*differing, 0.0) << "the replay did not draw the program's pixels:\n" << benchOutput;
        if (turn == turns)
            std::cout << std::regex_replace(benchOutput, std::regex("\r"), "");

        char line[200];
        std::snprintf(line, sizeof line,
                      "[device-bench] turn %d: bare device %.1f fps, program's clear+present %.1f fps, game %.1f fps, "
                      "its replay %.1f fps; with the debug view %.1f and %.1f fps",
                      turn, *bare, *own, *game, *replay, *gameDebug, *replayDebug);
        std::cout << line << std::endl;
        gameOverBare.push_back(*game / *bare);
        gameOverOwn.push_back(*game / *own);
        ownOverBare.push_back(*own / *bare);
        gameOverReplay.push_back(*game / *replay);
        debugOverReplay.push_back(*gameDebug / *replayDebug);
    }
    char line[400];
    std::snprintf(line, sizeof line,
                  "[device-bench] medians over %d turns: game / bare device %.3f, game / program clear+present %.3f, "
                  "program clear+present / bare device %.3f; game / its own picture %.3f, with the debug view %.3f",
                  turns, Median(gameOverBare), Median(gameOverOwn), Median(ownOverBare), Median(gameOverReplay),
                  Median(debugOverReplay));
    std::cout << line << std::endl;
}

} // namespace
