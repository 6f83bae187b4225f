// The native program's speed on this machine's OpenGL, beside the fastest thing the same window
// can do: both measured in one run, in one window, at the window size of config.ini.
//   Native/GameFrame     one pass of the real main loop: pump, timer tick, platforms, player,
//                        physics, camera, render (scene, input display, panel, text) and present.
//   Native/ClearAndSwap  a plain GL loop on the same window: clear the window, swap.
// After the runs it prints the ratio of their frame rates, and the time from the process's start
// to the return of its first Present.
//
// Run by scripts/bench-native.sh, which gives it a display and a working folder with config.ini
// and Shaders/.
#include "bench/native/ProcessClock.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/linux/GlObjects.h"
#include "platform/linux/StartUpWarmUp.h"
#include "shell/App.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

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

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // --no-warm-up starts as the program did before its start-up warm-up thread, for comparison;
    // --first-frame-only stops after the first frame (the start-up turns of scripts/bench-native.sh).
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
    PostQuit(0);
    app.reset();
    linux_backend::DestroyGlContext();
    SDL_Quit();
    return 0;
}
