// Each build's recorded session (left in GLIMMERFEN_JOURNALS by the journal check of make e2e and
// make e2e-native) replayed where the end-to-end runs did not: both in the headless program, both
// in the 64-bit ARM build's headless program under its emulator, the Windows build's in the native
// program, the native build's under Wine, at its own pace under Wine,
// and held on its last frame in both real programs, whose pictures are then compared: the scene
// must be the same, and the figures of the whole picture (the parity of the two builds) are
// printed by region and by cell.
//
// Environment: GLIMMERFEN_JOURNALS, GLIMMERFEN_WINDOWS_EXE, GLIMMERFEN_NATIVE_EXE,
// GLIMMERFEN_HEADLESS_EXE, GLIMMERFEN_E2E_OUT, GLIMMERFEN_REPO, and Wine's variables; for the ARM
// build, GLIMMERFEN_ARM_HEADLESS_EXE and GLIMMERFEN_ARM_EMULATOR (the command that runs it, its
// words separated by blanks, e.g. "qemu-aarch64 -L /").
#include "Journals.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

namespace {

using namespace e2e;
namespace fs = std::filesystem;

// The session a build recorded, or the reason there is none.
std::string Session(const std::string& build)
{
    return (fs::path(Setting("GLIMMERFEN_JOURNALS")) / (build + ".journal")).string();
}

class JournalsAcross : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"GLIMMERFEN_JOURNALS", "GLIMMERFEN_WINDOWS_EXE", "GLIMMERFEN_NATIVE_EXE",
                                 "GLIMMERFEN_HEADLESS_EXE"})
            if (Setting(name).empty())
                GTEST_SKIP() << name << " is not set (make journals-across sets it)";
        for (const char* build : {"wine", "native"})
            ASSERT_TRUE(fs::exists(Session(build))) << "no " << build << ".journal in " << Setting("GLIMMERFEN_JOURNALS")
                                                    << " (make e2e and make e2e-native leave them there)";
    }
    Program Windows() const { return {Launch::Wine, Setting("GLIMMERFEN_WINDOWS_EXE")}; }
    Program Native() const { return {Launch::Native, Setting("GLIMMERFEN_NATIVE_EXE")}; }
};

// Both sessions replayed at full speed in a headless program, started by that shell command (its
// words quoted): the verdict must be a match, with exit code 0.
void ReplayEachSessionHeadless(const std::string& name, const std::string& command)
{
    for (const char* build : {"wine", "native"}) {
        const std::string folder = Setting("GLIMMERFEN_E2E_OUT") + "/" + name + "-" + build;
        fs::create_directories(folder);
        std::ofstream(folder + "/config.ini") << "[journal]\nReplay=" << Session(build) << "\nPace=max\n";
        int status = -1;
        // Under an emulator a session takes a few times as long as natively: only a hang runs into this.
        const std::string output =
            Capture("cd " + ShellQuote(folder) + " && timeout 1200 " + command + " config.ini 2>&1", &status);
        const std::string line = ReplayLine(output);
        std::cout << "[journals] the " << build << " build's session in the " << name << " program: exit code "
                  << status << ", " << (line.empty() ? "no verdict" : line) << std::endl;
        EXPECT_EQ(status, 0) << output;
        EXPECT_TRUE(AllDigestsMatch(line)) << output;
    }
}

TEST_F(JournalsAcross, EachSessionReplaysInTheHeadlessProgram)
{
    ReplayEachSessionHeadless("headless", ShellQuote(Setting("GLIMMERFEN_HEADLESS_EXE")));
}

// Another processor steps the same bits: both sessions replay in the 64-bit ARM build's headless
// program as in the build that recorded them.
TEST_F(JournalsAcross, EachSessionReplaysInTheArmHeadlessProgram)
{
    const std::string exe = Setting("GLIMMERFEN_ARM_HEADLESS_EXE");
    if (exe.empty())
        GTEST_SKIP() << "GLIMMERFEN_ARM_HEADLESS_EXE is not set (make journals-across sets it)";
    ASSERT_TRUE(fs::exists(exe)) << exe << " is missing (make build-arm builds it)";
    std::string command;
    std::istringstream words(Setting("GLIMMERFEN_ARM_EMULATOR"));
    for (std::string word; words >> word;)
        command += ShellQuote(word) + " ";
    ReplayEachSessionHeadless("arm-headless", command + ShellQuote(exe));
}

// Every build steps the same bits: the Windows build's session replays in the native program as
// it does in its own, to the last digest.
TEST_F(JournalsAcross, TheWindowsSessionReplaysInTheNativeProgram)
{
    const Replayed replayed = Replay("native-from-wine", Session("wine"), "Pace=max\n", Native());
    std::cout << "[journals] the wine build's session in the native program: exit code "
              << (replayed.exitCode ? std::to_string(*replayed.exitCode) : "none") << ", "
              << (replayed.line.empty() ? "no verdict" : replayed.line) << std::endl;
    ASSERT_TRUE(replayed.exitCode.has_value()) << replayed.log;
    EXPECT_EQ(*replayed.exitCode, 0) << replayed.log;
    EXPECT_TRUE(AllDigestsMatch(replayed.line)) << replayed.log;
}

// At its own pace: the native build draws hundreds of frames a second, more than the Windows build
// under Wine does, so the replay plays as fast as it can and says it is behind; Escape ends it
// early, which its exit code says.
TEST_F(JournalsAcross, TheNativeSessionAtItsOwnPaceUnderWineSaysItIsBehind)
{
    GameRun run(ReplayOptions("wine-paced", Session("native"), "Pace=1\n", Windows()));
    ASSERT_TRUE(run.WaitForMainWindow()) << run.Log();
    const bool behind = run.WaitForOutput("Journal: behind at frame");
    std::smatch said;
    const std::string log = run.Log();
    if (std::regex_search(log, said, std::regex("Journal: (behind at frame [0-9]+)")))
        std::cout << "[journals] the native build's session at pace 1 under Wine: " << said[1] << std::endl;
    EXPECT_TRUE(behind) << "never said it was behind:\n" << log;
    const auto code = run.QuitWithEscape();
    ASSERT_TRUE(code.has_value()) << "still running after Escape:\n" << run.Log();
    EXPECT_EQ(*code, 4) << run.Log();
}

// The native build's session replayed in both real programs and held on its last frame: under Wine
// this is also the replay of that session in the Windows build, whose verdict must be a match.
struct Held {
    Image picture;
    std::string line;
};

Held HoldLastFrame(const std::string& name, const Program& program, const std::string& journal)
{
    Held held;
    GameRun run(ReplayOptions(name, journal, "Pace=max\nHold=1\n", program));
    EXPECT_TRUE(run.WaitForMainWindow()) << run.Log();
    // A replay that went another way than the recording does not hold its last frame.
    const bool holding = run.WaitForOutput("holds its last frame", std::chrono::seconds(600));
    EXPECT_TRUE(holding) << name << " did not reach its last frame:\n" << run.Log();
    if (holding && run.WaitForFrames(5))   // the held frame is on the screen
        held.picture = Screenshot(name);
    const auto code = run.QuitWithEscape();
    EXPECT_TRUE(code.has_value()) << "still running after Escape:\n" << run.Log();
    EXPECT_EQ(code.value_or(-1), 0) << run.Log();
    held.line = ReplayLine(run.Log());
    std::cout << "[journals] the native build's session held in the " << Name(program.launch) << " build: "
              << (held.line.empty() ? "no verdict" : held.line) << std::endl;
    return held;
}

struct Region {
    std::string name;
    int x, y, width, height;
};

// Pixels of the region that differ: by more than the tolerance in some channel (0: any difference).
long Differing(const Image& a, const Image& b, const Region& r, int tolerance)
{
    long count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (!Near(a.At(x, y), b.At(x, y), tolerance))
                ++count;
    return count;
}

std::string Share(long part, long whole)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

TEST_F(JournalsAcross, TheHeldLastFrameIsTheSameSceneInBothPrograms)
{
    const Held native = HoldLastFrame("held-native", Native(), Session("native"));
    const Held windows = HoldLastFrame("held-wine", Windows(), Session("native"));
    EXPECT_TRUE(AllDigestsMatch(windows.line)) << "the native build's session in the Windows build: " << windows.line;
    ASSERT_GE(native.picture.width, kWidth);
    ASSERT_GE(windows.picture.width, kWidth);

    // The scene, left of the input display and above the replay's line in the bottom-left corner
    // (whose text each build draws with its own fonts): the same frame, the same pixels, to the
    // last step of a channel. A colour halfway between two steps is rounded by each device its own
    // way, pixel by pixel: an awake cube's 0.9 of red is 229.5 of 255, and came out 229 or 230 in
    // 6172 pixels of a held frame whose other pixels all matched.
    const Region scene{"scene (x < 900, y < 860)", 0, 0, 900, 860};
    const long sceneDiffering = Differing(native.picture, windows.picture, scene, 1);
    std::cout << "[journals] held frame, native vs Wine, " << scene.name << ": " << sceneDiffering << " of "
              << scene.width * scene.height << " pixels differ by more than one step" << std::endl;
    EXPECT_LE(sceneDiffering, scene.width * scene.height / 1000)
        << "more than 0.1 % of the scene differs: " << native.picture.path << " against " << windows.picture.path;

    // The parity of the two builds, picture by picture: a pixel differs when a channel is off by
    // more than 2 % (rounding). Text is drawn by each system's own fonts, so the overlays differ by
    // nature; these figures show by how much, and where.
    const int tolerance = 255 * 2 / 100;
    const Region regions[] = {{"whole window", 0, 0, kWidth, kHeight},
                              {"3-D scene, left of the overlays", 0, 0, 900, kHeight},
                              {"keyboard, mouse and controller display", 900, 180, 540, 400},
                              {"statistics panel", 1140, 690, 300, 200}};
    for (const Region& r : regions)
        std::cout << "[parity] " << r.name << " (" << r.width << "x" << r.height << "+" << r.x << "+" << r.y
                  << "): " << Share(Differing(native.picture, windows.picture, r, tolerance), long(r.width) * r.height)
                  << std::endl;
    std::cout << "[parity] by cell (240 x 225 pixels, rows top to bottom):" << std::endl;
    for (int row = 0; row < 4; ++row) {
        std::string line;
        for (int column = 0; column < 6; ++column) {
            const Region cell{"cell", column * 240, row * 225, 240, 225};
            char text[16];
            std::snprintf(text, sizeof text, "%9s",
                          Share(Differing(native.picture, windows.picture, cell, tolerance), 240L * 225).c_str());
            line += text;
        }
        std::cout << "[parity] " << line << std::endl;
    }
}

} // namespace
