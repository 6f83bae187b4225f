// The desktop soak: the program under test for GLIMMERFEN_SOAK_MINUTES minutes on a desktop (the
// openbox window manager, started by scripts/e2e.sh soak), driven by seeded random input from
// xdotool: the keys a player uses, both mouse buttons, motion, wheel, Alt+Tab, minimise and
// restore, the focus to another window and back; never Escape. Every minute it reports the
// program's resident memory and the frames drawn. It fails when the program ends before the time
// is up, when no frame comes for 10 seconds, when the memory grows by more than 1 MiB after minute
// GLIMMERFEN_SOAK_GROWTH_FROM (0: not checked), and when the program, closed with Alt+F4 at the
// end, does not end or ends with a code other than 0.
//
// Environment: GLIMMERFEN_SOAK_MINUTES (without it the test is skipped, so the ordinary end-to-end
// runs do not soak), GLIMMERFEN_SOAK_SEED (empty: a new seed, printed so that the run can be
// repeated), GLIMMERFEN_SOAK_GROWTH_FROM (default 5), and those of GameRun.h.
#include "Desktop.h"
#include "Scene.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace e2e;
using namespace std::chrono_literals;

// Borderless 1440 x 900 at 0, 0: the other program's window, right of it, hides none of it.
const std::string kSoakConfig = std::string(kWindowConfig) + "[game]\nDebug=0\n";

// A game that draws no frame for this long has hung.
constexpr auto kHang = 10s;
// More resident memory than this above the growth minute's is a leak.
constexpr long kGrowthLimitKiB = 1024;

// The keys a player uses (no Escape: it would end the game).
const std::vector<std::string> kKeys{"w", "a", "s", "d", "space", "Shift_L", "r", "F7", "comma", "period"};

struct Settings {
    int minutes = 0;
    unsigned seed = 0;
    int growthFrom = 5;   // 0: memory not checked
};

// The soak's settings; nullopt when no soak was asked for.
std::optional<Settings> SoakSettings()
{
    const std::string minutes = Setting("GLIMMERFEN_SOAK_MINUTES");
    if (minutes.empty())
        return std::nullopt;
    Settings settings;
    settings.minutes = std::atoi(minutes.c_str());
    const std::string seed = Setting("GLIMMERFEN_SOAK_SEED");
    settings.seed = seed.empty() ? std::random_device()() % 65536 : static_cast<unsigned>(std::stoul(seed));
    const std::string growthFrom = Setting("GLIMMERFEN_SOAK_GROWTH_FROM");
    if (!growthFrom.empty())
        settings.growthFrom = std::atoi(growthFrom.c_str());
    return settings;
}

void Say(const std::string& line) { std::cout << "[soak-desktop] " << line << std::endl; }

// Nothing stays pressed on the X server for the close or the next program.
void LetGoOfEverything()
{
    std::string keys;
    for (const auto& key : kKeys)
        keys += " " + key;
    Capture("xdotool keyup" + keys + " Alt_L mouseup 1 mouseup 3 2>/dev/null");
}
// ... however the run ends.
struct LetGoAtTheEnd {
    ~LetGoAtTheEnd() { LetGoOfEverything(); }
};

// Seeded random input, a step at a time. Keys and buttons are held for frames the game draws;
// only while the game is minimised or another window has the focus (where it may draw slowly or
// not be seen) is a pause measured by the clock. Clicks are made only with the pointer on the
// game's window: on the bare desktop a right click opens openbox's own menu.
class Driver {
public:
    Driver(GameRun& run, std::string other, unsigned seed, const std::string& stepLog)
        : run_(run), game_(run.Window()), other_(std::move(other)), random_(seed), steps_(stepLog)
    {
    }

    // One step, then the focus back to the game; false when a wait for frames ran out (the game
    // ended or drew nothing for kHang).
    bool Step()
    {
        drawing_ = true;
        const int kind = Draw(20);
        if (kind < 6)
            Keys();
        else if (kind < 9)
            Motion();
        else if (kind < 11)
            Button();
        else if (kind < 13)
            Wheel();
        else if (kind < 15)
            AltTab();
        else if (kind < 17)
            Minimise();
        else if (kind < 19)
            OtherWindowAndBack();
        else
            Taps();
        // Whatever happened, the game gets the focus back before the next step.
        if (ActiveWindow() != game_) {
            run_.Xdotool("windowactivate " + game_);
            if (!WaitUntilActive(game_, 20s))
                Note("focus", "not given back (active: " + ActiveWindow() + ")");
        }
        Hold(6 * Draw(3));
        return drawing_;
    }

    // How many steps of each kind, by name.
    const std::map<std::string, int>& Counts() const { return counts_; }

private:
    int Draw(int choices) { return static_cast<int>(random_() % static_cast<unsigned>(choices)); }
    int Between(int low, int high) { return low + Draw(high - low + 1); }
    const std::string& Key() { return kKeys[Draw(static_cast<int>(kKeys.size()))]; }
    // 6 to 54 frames: a tenth of a second to most of one at 60 frames a second.
    int HoldFrames(int tenths = 9) { return 6 * (Draw(tenths) + 1); }

    void Hold(int frames)
    {
        if (frames > 0 && drawing_)
            drawing_ = run_.WaitForFrames(frames, kHang);
    }
    static void Away(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
    // The pointer to a random place on the game's picture.
    void PointAtGame()
    {
        run_.Xdotool("mousemove --window " + game_ + " " + std::to_string(Between(200, 999)) + " " +
                     std::to_string(Between(200, 699)));
    }
    void MoveBy(int range)
    {
        run_.Xdotool("mousemove_relative -- " + std::to_string(Between(-range, range)) + " " +
                     std::to_string(Between(-range, range)));
    }
    void Note(const std::string& step, const std::string& detail)
    {
        steps_ << "frame " << run_.FramesPresented() << ": " << step << " " << detail << std::endl;
    }
    void Count(const std::string& step, const std::string& detail)
    {
        ++counts_[step];
        Note(step, detail);
    }

    // A key, sometimes with W beside it, held a while.
    void Keys()
    {
        const std::string key = Key();
        const bool withW = Draw(3) == 0;
        const int frames = HoldFrames();
        Count("keys", key + (withW ? " with w" : "") + ", " + std::to_string(frames) + " frames");
        run_.Xdotool("keydown " + key);
        if (withW) {
            run_.Xdotool("keydown w");
            Hold(HoldFrames());
            run_.Xdotool("keyup w");
        }
        Hold(frames);
        run_.Xdotool("keyup " + key);
    }
    void Motion()
    {
        const int moves = Between(1, 10);
        Count("motion", std::to_string(moves) + " moves");
        for (int i = 0; i < moves; ++i) {
            MoveBy(40);
            Hold(1);
        }
    }
    // A button held, with motion.
    void Button()
    {
        const std::string button = Draw(2) ? "1" : "3";
        PointAtGame();
        const int frames = HoldFrames();
        Count("button", button + ", " + std::to_string(frames) + " frames");
        run_.Xdotool("mousedown " + button);
        MoveBy(30);
        Hold(frames);
        run_.Xdotool("mouseup " + button);
    }
    void Wheel()
    {
        const int clicks = Between(1, 5);
        const std::string way = Draw(2) ? "4" : "5";
        Count("wheel", std::to_string(clicks) + " x " + way);
        PointAtGame();
        run_.Xdotool("click --repeat " + std::to_string(clicks) + " " + way);
    }
    // Alt+Tab away with a key and a button held, let go there, Alt+Tab back.
    void AltTab()
    {
        const std::string key = Key();
        Count("alt-tab", key + " and button 3");
        PointAtGame();
        run_.Xdotool("keydown " + key + " mousedown 3");
        Hold(HoldFrames(5));
        run_.Xdotool("key alt+Tab");
        Away(100 * Between(1, 9));
        run_.Xdotool("keyup " + key + " mouseup 3");
        Away(100 * Between(1, 9));
        run_.Xdotool("key alt+Tab");
    }
    void Minimise()
    {
        const int seconds = Draw(3);   // apart from the tenths: the order of a sum's operands is the compiler's
        const int milliseconds = 1000 * seconds + 100 * Draw(10);
        Count("minimise", std::to_string(milliseconds) + " ms");
        run_.Xdotool("windowminimize " + game_);
        Away(milliseconds);
        run_.Xdotool("windowactivate " + game_);
    }
    // The focus to the other window and back, motion while away.
    void OtherWindowAndBack()
    {
        Count("other-window", "");
        run_.Xdotool("windowactivate " + other_);
        MoveBy(20);
        Away(100 * Between(1, 9));
        run_.Xdotool("windowactivate " + game_);
    }
    // A burst of taps, each key down and up at once.
    void Taps()
    {
        const int taps = Between(1, 20);
        std::string keys;
        for (int i = 0; i < taps; ++i)
            keys += " " + Key();
        Count("taps", keys);
        std::istringstream each(keys);
        for (std::string key; each >> key;)
            run_.Xdotool("key " + key);
    }

    GameRun& run_;
    std::string game_, other_;
    std::mt19937 random_;
    std::ofstream steps_;
    std::map<std::string, int> counts_;
    bool drawing_ = true;
};

// The checks made after every step, and the report every minute.
class Monitor {
public:
    Monitor(GameRun& run, pid_t program, const Settings& settings, std::string name, std::string out)
        : run_(run), program_(program), settings_(settings), name_(std::move(name)), out_(std::move(out)),
          frames_(run.FramesPresented())
    {
    }

    // False once a check has failed (it says which); stepDrew is false when a step's wait for
    // frames ran out.
    bool Check(bool stepDrew)
    {
        const auto now = Clock::now();
        if (!run_.Running() || ResidentKiB(program_) == 0) {
            Fail("the program ended after " + std::to_string(Seconds()) + " s");
            return false;
        }
        const int frames = run_.FramesPresented();
        if (frames != frames_) {
            frames_ = frames;
            lastProgress_ = now;
        }
        if (!stepDrew || now - lastProgress_ >= kHang) {
            Fail("no frame for " + std::to_string(kHang.count()) + " s (at frame " + std::to_string(frames) + ", " +
                 std::to_string(Seconds()) + " s in)");
            std::ofstream(out_ + "/hang-active-window.txt") << Capture("xdotool getactivewindow getwindowname 2>&1");
            SaveScreenshot(out_ + "/hang.png");
            return false;
        }
        while (now - start_ >= std::chrono::minutes(minute_ + 1)) {
            ++minute_;
            const long rss = ResidentKiB(program_);
            if (minute_ == settings_.growthFrom)
                baseline_ = rss;
            if (baseline_)
                peak_ = std::max(peak_, rss);
            Say(name_ + ": minute " + std::to_string(minute_) + ": RSS " + std::to_string(rss) + " KiB, frames " +
                std::to_string(frames) + " (+" + std::to_string(frames - minuteFrames_) + ")");
            minuteFrames_ = frames;
            if (baseline_ && peak_ - *baseline_ > kGrowthLimitKiB) {
                Fail("memory grew by more than " + std::to_string(kGrowthLimitKiB) + " KiB (" +
                     std::to_string(*baseline_) + " KiB at minute " + std::to_string(settings_.growthFrom) + ", " +
                     std::to_string(peak_) + " KiB at minute " + std::to_string(minute_) + ")");
                return false;
            }
        }
        return true;
    }

    bool TimeIsUp() const { return Clock::now() - start_ >= std::chrono::minutes(settings_.minutes); }
    long Seconds() const
    {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start_).count());
    }
    void Fail(const std::string& what)
    {
        Say(name_ + ": FAIL " + what);
        ADD_FAILURE() << name_ + ": " + what;
        failed_ = true;
    }
    bool Failed() const { return failed_; }

    // The memory at the growth minute and the most after it, once there is one.
    void ReportMemory() const
    {
        if (baseline_)
            Say(name_ + ": RSS at minute " + std::to_string(settings_.growthFrom) + " " + std::to_string(*baseline_) +
                " KiB, highest after it " + std::to_string(peak_) + " KiB (+" + std::to_string(peak_ - *baseline_) +
                " KiB)");
    }

private:
    GameRun& run_;
    pid_t program_;
    Settings settings_;
    std::string name_, out_;
    const Clock::time_point start_ = Clock::now();
    int frames_, minuteFrames_ = 0, minute_ = 0;
    Clock::time_point lastProgress_ = Clock::now();
    std::optional<long> baseline_;
    long peak_ = 0;
    bool failed_ = false;
};

std::string Summary(const std::map<std::string, int>& counts)
{
    std::string summary;
    for (const auto& [step, count] : counts)
        summary += (summary.empty() ? "" : ", ") + std::to_string(count) + " " + step;
    return summary;
}

TEST(DesktopSoak, ProgramUnderTestLastsUnderRandomInput)
{
    const auto settings = SoakSettings();
    if (!settings)
        GTEST_SKIP() << "no GLIMMERFEN_SOAK_MINUTES: the soak runs from make soak-desktop";
    ASSERT_GT(settings->minutes, 0) << "GLIMMERFEN_SOAK_MINUTES=" << Setting("GLIMMERFEN_SOAK_MINUTES");
    const Program program = ProgramUnderTest();
    const std::string name = Name(program.launch);
    Say(name + ": " + std::to_string(settings->minutes) + " minutes, seed " + std::to_string(settings->seed));

    OtherWindow other;
    ASSERT_FALSE(other.Window().empty()) << "no xmessage window";
    GameRun::Options options;
    options.name = "soak";
    options.config = kSoakConfig;
    options.program = program;
    GameRun run(options);
    const std::string out = std::filesystem::path(run.Folder()).parent_path().string();
    if (!run.WaitForMainWindow()) {
        Say(name + ": FAIL no window; log: " + out + "/soak.log");
        FAIL() << "no window titled Glimmerfen; log:\n" << run.Log();
    }
    // With a window manager the focus is asked of it, as a click on the window would.
    run.Xdotool("windowactivate " + run.Window());
    EXPECT_TRUE(WaitUntilActive(run.Window())) << "active: " << ActiveWindow();
    // The soak starts with the first frame: on a loaded machine Wine's start-up (the device, the
    // shaders) takes a while after the window shows, and is no hang.
    if (!run.WaitForFrames(1)) {
        Say(name + ": FAIL no frame; log: " + out + "/soak.log");
        FAIL() << "no frame drawn; log:\n" << run.Log();
    }
    pid_t pid = run.ProgramPid();
    for (int look = 0; look < 50 && pid == 0 && run.WaitForFrames(1, kHang); ++look)
        pid = run.ProgramPid();
    ASSERT_NE(pid, 0) << "no process of " << program.exe << " in the run; log:\n" << run.Log();
    Say(name + ": window " + run.Window() + ", process " + std::to_string(pid));

    const LetGoAtTheEnd letGo;
    Driver driver(run, other.Window(), settings->seed, out + "/driver.log");
    Monitor monitor(run, pid, *settings, name, out);
    while (!monitor.TimeIsUp()) {
        const bool drew = driver.Step();
        if (!monitor.Check(drew))
            break;
    }
    const int frames = run.FramesPresented();
    Say(name + ": input steps: " + Summary(driver.Counts()));
    monitor.ReportMemory();
    LetGoOfEverything();

    // Closed as a player closes it (openbox's Alt+F4 asks the active window to close), it ends with 0.
    if (run.Running()) {
        run.Xdotool("windowactivate " + run.Window());
        WaitUntilActive(run.Window(), 20s);
        run.Xdotool("key alt+F4");
    }
    const auto code = run.WaitForExit(60s);
    if (!code)
        monitor.Fail("still running 60 s after Alt+F4");
    else if (*code != 0)
        monitor.Fail("exit code " + std::to_string(*code) + "; log: " + out + "/soak.log");
    Say(name + ": " + (monitor.Failed() ? "FAIL" : "PASS") + ": " + std::to_string(frames) + " frames in " +
        std::to_string(monitor.Seconds()) + " s, exit code " + (code ? std::to_string(*code) : "none"));
}

} // namespace
