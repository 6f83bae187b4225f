// The native program's speed on this machine's OpenGL, beside the fastest thing the same window
// can do: both measured in one run, in one window, at the window size of config.ini.
//   Native/GameFrame     one pass of the real main loop: pump, timer tick, platforms, player,
//                        physics, camera, render (scene, input display, panel, text) and present.
//   Native/ClearAndSwap  a plain GL loop on the same window: clear the window, swap.
// After the runs it prints the ratio of their frame rates, and the time from the process's start
// to the return of its first Present. Then, with its own window gone, the first frame against its
// floor in turns (so that a change of load slows both alike), each a fresh process since the first
// frame of a new process is what is measured: glimmerfen_bare_first_frame (nothing but SDL and
// OpenGL: the same window and context, one clear, one swap) and this program again with
// --first-frame-only (the game's own start-up up to the return of its first Present).
//
// Run by scripts/bench-native.sh, which gives it a display and a working folder with config.ini
// and Shaders/.
#include "GameRun.h"
#include "bench/Median.h"
#include "bench/native/ProcessClock.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/linux/GlObjects.h"
#include "platform/linux/StartUpWarmUp.h"
#include "shell/App.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::unique_ptr<App> app;

void Frame()
{
    // The pump of the main loop, less raw input: nothing types here.
    PlatformMessage message;
    while (PeekNextMessage(message))
        if (message.kind == MessageKind::Other)
            TranslateAndDispatch(message);
    app->timer.Tick(ElapsedClockMs());
    RunFrameSteps(*app, app->timer.deltaTime);
}

void BM_GameFrame(benchmark::State& state)
{
    for (auto _ : state)
        Frame();
    state.SetItemsProcessed(state.iterations());
}

void BM_ClearAndSwap(benchmark::State& state)
{
    SDL_Window* window = linux_backend::MainWindow();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.2f, 0.4f, 0.0f);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
    state.SetItemsProcessed(state.iterations());
    app->graphics.device.context->Restore();
}

// Keeps each run's time per frame for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> secondsPerFrame;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                secondsPerFrame[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

constexpr int kFirstFrameTurns = 5;

// The milliseconds a program printed right after the text; nullopt (and what it printed, on
// standard error) when it failed or printed no such figure.
std::optional<double> PrintedMs(const std::string& command, const std::string& before)
{
    int status = -1;
    const std::string output = e2e::Capture(command, &status);
    const size_t at = output.find(before);
    if (status == 0 && at != std::string::npos) {
        const char* figure = output.c_str() + at + before.size();
        char* end = nullptr;
        const double ms = std::strtod(figure, &end);
        if (end != figure)
            return ms;
    }
    std::fprintf(stderr, "%s: exit status %d, no \"%s<ms>\" in its output:\n%s\n", command.c_str(), status,
                 before.c_str(), output.c_str());
    return std::nullopt;
}

std::string Figures(const std::vector<double>& values)
{
    std::string text;
    for (double value : values) {
        char figure[32];
        std::snprintf(figure, sizeof figure, text.empty() ? "%.0f" : " %.0f", value);
        text += figure;
    }
    return text;
}

// The bare program is the one built beside this one; the game's turns start at the same window
// size and with the same warm-up as this run.
bool FirstFrameTurns(int width, int height, bool warmUp)
{
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string bare = e2e::ShellQuote((self.parent_path() / "glimmerfen_bare_first_frame").string()) + " " +
                             std::to_string(width) + " " + std::to_string(height);
    const std::string game = e2e::ShellQuote(self.string()) + " --first-frame-only" + (warmUp ? "" : " --no-warm-up");
    std::vector<double> bareMs, gameMs;
    for (int turn = 0; turn < kFirstFrameTurns; ++turn) {
        const std::optional<double> b = PrintedMs(bare, "bare first frame: ");
        const std::optional<double> g = PrintedMs(game, "first frame presented: ");
        if (!b || !g)
            return false;
        bareMs.push_back(*b);
        gameMs.push_back(*g);
    }
    const double bareMedian = Median(bareMs), gameMedian = Median(gameMs);
    std::printf("first frame, %d turns: bare SDL + OpenGL %s ms, game %s ms; medians %.0f and %.0f ms, the game's own "
                "%.0f ms, %.2f x the bare program's\n",
                kFirstFrameTurns, Figures(bareMs).c_str(), Figures(gameMs).c_str(), bareMedian, gameMedian,
                gameMedian - bareMedian, gameMedian / bareMedian);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // --no-warm-up starts as the program did before its start-up warm-up thread, for comparison;
    // --first-frame-only stops after the first frame (the game's start-up turns below).
    bool warmUp = true, firstFrameOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-warm-up")
            warmUp = false;
        if (std::string(argv[i]) == "--first-frame-only")
            firstFrameOnly = true;
    }
    std::optional<linux_backend::StartUpWarmUp> warming;
    if (warmUp)
        warming.emplace();
    app = std::make_unique<App>();
    if (!StartUp(*app, 10)) {
        std::fprintf(stderr, "the game did not start (see the message above)\n");
        return 1;
    }
    EnterMainLoop(*app);
    Frame();
    const double firstFrame = SinceProcessStart();
    const int64_t firstFrameClock = ElapsedClockMs();

    benchmark::RegisterBenchmark("Native/GameFrame", BM_GameFrame)->UseRealTime()->MinTime(5.0)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Native/ClearAndSwap", BM_ClearAndSwap)->UseRealTime()->MinTime(5.0)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    if (!firstFrameOnly)
        benchmark::RunSpecifiedBenchmarks(&reporter);

    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(linux_backend::MainWindow(), &width, &height);
    std::printf("window: %dx%d, renderer: %s\n", width, height, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("first frame presented: %.0f ms after the process started (%lld ms after static initialisation)%s\n",
                firstFrame, static_cast<long long>(firstFrameClock), warmUp ? "" : ", without the warm-up thread");
    const auto game = reporter.secondsPerFrame.find("Native/GameFrame");
    const auto plain = reporter.secondsPerFrame.find("Native/ClearAndSwap");
    if (game != reporter.secondsPerFrame.end() && plain != reporter.secondsPerFrame.end())
        std::printf("frame rate: game %.1f fps, clear-and-swap %.1f fps, ratio %.3f\n", 1.0 / game->second,
                    1.0 / plain->second, plain->second / game->second);
    const int windowWidth = app->config.windowWidth, windowHeight = app->config.windowHeight;
    PostQuit(0);
    app.reset();
    linux_backend::DestroyGlContext();
    SDL_Quit();
    if (!firstFrameOnly) {
        std::fflush(stdout);
        if (!FirstFrameTurns(windowWidth, windowHeight, warmUp))
            return 1;
    }
    return 0;
}
