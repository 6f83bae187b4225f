// The frame render on the headless device, beside one Bullet tick of the same scene.
//   Render/NullDevice      RenderFrame + clear + present; the device only copies the data
//   Render/Recording       the same, keeping the last frame's records (what tests read)
//   Render/WholeFrame      every step of a frame after the pump: platforms, player, physics step
//                          of 1/60 s, camera, game state, render, present, end of frame
//   Render/PhysicsStep     the frame's physics step alone (1/60 s: four internal ticks)
//   (one internal tick of the same world alone: Frame/BulletTick)
// allocs/frame counts heap allocations inside the timed loop, per iteration.
#include "game/Scene.h"
#include "game/Simulation.h"
#include "graphics/Device.h"
#include "platform/headless/Headless.h"
#include "platform/headless/RecordedCalls.h"
#include "render/RenderFrame.h"
#include "shell/App.h"
#include "bench/StartedApp.h"
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {
std::atomic<uint64_t> allocations{0};
}

// Not inlined: GCC, seeing malloc's pointer reach operator delete, or operator new's reach
// free(), through inlined replacements, warns of a mismatched pair that is not one.
#if defined(__GNUC__)
#define GLIMMERFEN_NOINLINE __attribute__((noinline))
#else
#define GLIMMERFEN_NOINLINE
#endif
GLIMMERFEN_NOINLINE void* operator new(size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
GLIMMERFEN_NOINLINE void operator delete(void* p) noexcept { std::free(p); }
GLIMMERFEN_NOINLINE void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

void RenderOnly(App& app)
{
    BeginFrame(app.graphics.device);
    RenderFrame(app.graphics, app.simulation, app.game, app.input, app.config, app.cpu, app.timer);
    PresentFrame(app.graphics.device, app.config.vsync);
}

void WholeFrame(App& app)
{
    RunFrameSteps(app, 1.0 / 60.0);
}

template <void (*Frame)(App&)>
void Run(benchmark::State& state, headless::Recording recording, bool debugView)
{
    auto app = StartedApp(recording);
    app->game.debugView = debugView;
    for (int i = 0; i < 5; ++i)   // lets the records and the physics reach their working size
        Frame(*app);
    const uint64_t before = allocations.load();
    for (auto _ : state)
        Frame(*app);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
    size_t draws = 0;
    for (const auto& d : headless::Draws())
        draws += d.frame == headless::Draws().back().frame;
    if (recording != headless::Recording::Nothing)
        state.counters["draws/frame"] = static_cast<double>(draws);
}

void BM_Render_NullDevice(benchmark::State& state) { Run<RenderOnly>(state, headless::Recording::Nothing, false); }
void BM_Render_NullDeviceDebugView(benchmark::State& state) { Run<RenderOnly>(state, headless::Recording::Nothing, true); }
void BM_Render_Recording(benchmark::State& state) { Run<RenderOnly>(state, headless::Recording::LastFrame, false); }
void BM_Render_WholeFrame(benchmark::State& state) { Run<WholeFrame>(state, headless::Recording::Nothing, false); }

void BM_Render_PhysicsStep(benchmark::State& state)
{
    auto app = StartedApp(headless::Recording::Nothing);
    for (auto _ : state)
        StepPhysics(app->simulation, 1.0f / 60.0f);
}

BENCHMARK(BM_Render_NullDevice);
BENCHMARK(BM_Render_NullDeviceDebugView);
BENCHMARK(BM_Render_Recording);
BENCHMARK(BM_Render_WholeFrame);
BENCHMARK(BM_Render_PhysicsStep);

} // namespace
