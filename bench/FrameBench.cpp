// One whole frame of the real main loop at 1/240 s beside Bullet's own tick of the same scene.
//   Frame/WholeFrame     RunGame on the headless machine: pump, timer, platforms, player,
//                        one physics tick, camera, game state, render and present (null device),
//                        end-of-frame input. W and Shift held, the right stick turning the view:
//                        the player runs in circles while the cubes fall and settle.
//   Frame/SimulationSteps  the loop's own gameplay work without pump and render: platforms,
//                        player, one tick, camera, game state, end-of-frame input, same input held.
//   Frame/BulletTick     stepSimulation(1/240, 10, 1/240) of the same start-up scene alone.
//   Frame/BulletTickMovingPlatforms  the same with both platforms posed before each tick (two
//                        setWorldMatrix calls), so the cubes riding plat1 stay awake as in a game.
//   Frame/WholeFrameRecorded  WholeFrame with the session journal recording to a file: every
//                        reading written down, each frame checked (CRC-32C) and written at its end.
//   Journal/FrameCheck   the check alone, over the bytes of one such frame.
// Every run covers the same 100 simulated seconds (24000 frames), from the start.
#include "game/Scene.h"
#include "game/Simulation.h"
#include "input/RawInput.h"
#include "platform/headless/Headless.h"
#include "platform/journal/JournalFormat.h"
#include "platform/headless/RecordedCalls.h"
#include "shell/App.h"
#include "bench/StartedApp.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int64_t kFrames = 24000;

std::unique_ptr<App> StartedScene()
{
    return StartedApp(headless::Recording::Nothing);
}

void WholeFrames(benchmark::State& state, const std::string& config)
{
    headless::Reset();
    headless::SetRecording(headless::Recording::Nothing);
    if (!config.empty())
        headless::SetConfigFile(config);
    ControllerState stick;
    stick.thumbRX = 16000;
    headless::SetController(0, stick);
    headless::At(0).KeyDown(0x57).KeyDown(0xA0).ControllerReport();
    auto app = std::make_unique<App>();
    bool quitting = false;
    headless::SetFrameHook([&](int frame) {
        // Frame k reads floor(k × 1000 / 240) + 1 ms: the clock stays ahead of k ticks by at
        // least 1/6 ms and less than a tick, so every frame after the first runs exactly one.
        headless::SetClock(static_cast<int64_t>(frame) * 1000 / 240 + 1, 0);
        if (!quitting && !state.KeepRunning()) {
            quitting = true;
            PostQuit(0);
        }
    });
    RunGame(*app, 1);
    headless::SetFrameHook(nullptr);
}

void BM_Frame_WholeFrame(benchmark::State& state) { WholeFrames(state, ""); }

std::filesystem::path BenchJournal() { return std::filesystem::temp_directory_path() / "glimmerfen-bench.journal"; }

void BM_Frame_WholeFrameRecorded(benchmark::State& state)
{
    WholeFrames(state, "[journal]\nRecord=" + BenchJournal().string() + "\n");
    state.counters["journal bytes/frame"] =
        static_cast<double>(std::filesystem::file_size(BenchJournal())) / static_cast<double>(state.iterations());
    std::filesystem::remove(BenchJournal());
}

// A frame of that session as the recorder hands it to the check: its records, with the frame's
// size in front.
void BM_Journal_FrameCheck(benchmark::State& state)
{
    using namespace journal;
    std::string records;
    AppendRecord(records, ClockReading{16});
    AppendRecord(records, MessageReading{true, MessageKind::RawInput, 0});
    AppendRecord(records, RawInputReading{});
    AppendRecord(records, DispatchedReading{});
    for (uint32_t pad = 0; pad < 4; ++pad)
        AppendRecord(records, ControllerReading{pad, 0, {}});
    AppendRecord(records, MessageReading{});
    AppendRecord(records, ClockReading{17});
    AppendRecord(records, FrameEndReading{});
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32c(records.data(), records.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * records.size()));
    state.counters["bytes"] = static_cast<double>(records.size());
}

void BM_Frame_SimulationSteps(benchmark::State& state)
{
    auto app = StartedScene();
    ControllerState stick;
    stick.thumbRX = 16000;
    headless::SetController(0, stick);
    RawInputReport key;
    key.type = RawInputType::Keyboard;
    for (uint16_t code : {uint16_t(0x57), uint16_t(0xA0)}) {
        key.keyboard = {code, 0x0100};
        ApplyRawInput(app->input, key, 0);
    }
    RawInputReport pad;
    pad.type = RawInputType::OtherDevice;
    ApplyRawInput(app->input, pad, 0);
    const double dt = 1.0 / 240.0;
    for (auto _ : state) {
        UpdateSimulation(app->simulation, app->input, app->config, app->game.followedIndex, dt, app->graphics.viewMatrix);
        GameStateStep(app->game, app->input.table);
        CloseInputFrame(app->input);
    }
}

void BM_Frame_BulletTick(benchmark::State& state)
{
    auto app = StartedScene();
    btDiscreteDynamicsWorld& world = *app->simulation.physics.world;
    for (auto _ : state)
        world.stepSimulation(kInternalTick, kMaxSubSteps, kInternalTick);
}

void BM_Frame_BulletTickMovingPlatforms(benchmark::State& state)
{
    auto app = StartedScene();
    Simulation& sim = app->simulation;
    btDiscreteDynamicsWorld& world = *sim.physics.world;
    float angle = 0.0f;
    for (auto _ : state) {
        angle += kInternalTick * 1.5707964f;
        sim.sceneObjects[kPlat1]->setWorldMatrix(Translate(0.0f, 0.55f, 0.0f) * RotationY(angle));
        sim.sceneObjects[kPlat2]->setWorldMatrix(Translate(3.3f, 1.1f, 1.1f * std::sin(angle)));
        world.stepSimulation(kInternalTick, kMaxSubSteps, kInternalTick);
    }
}

BENCHMARK(BM_Frame_WholeFrame)->Iterations(kFrames)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Frame_SimulationSteps)->Iterations(kFrames)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Frame_BulletTick)->Iterations(kFrames)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Frame_BulletTickMovingPlatforms)->Iterations(kFrames)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Frame_WholeFrameRecorded)->Iterations(kFrames)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Journal_FrameCheck)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
