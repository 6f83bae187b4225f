#pragma once
// The one owner of the program's process-wide records. The entry creates one; tests create a
// fresh one per test, so nothing leaks from one run into the next.
#include "game/GameState.h"
#include "game/Simulation.h"
#include "graphics/GraphicsState.h"
#include "input/InputState.h"
#include "platform/Result.h"
#include "render/CpuUsageSampler.h"
#include "shell/DebugConsole.h"
#include "shell/FrameTimer.h"
#include "shell/GameConfig.h"
#include <cstdint>

struct App {
    // application shell
    GameConfig config;
    DebugConsole console;
    Result lastResult = 0;
    FrameTimer timer;
    uint32_t frameCounter = 0;      // frames completed in the main loop, for the headless run's summary
    GameState game;

    // input
    InputState input;

    // graphics and rendering
    GraphicsState graphics;
    CpuUsageSampler cpu;

    // physics and gameplay
    Simulation simulation;
};

// The exit code of a run whose start failed (its boxes have said which): not 0, which a run the
// player ends gives (the code of its quit message). A run with a journal may also end with the
// codes of platform/Journal.h. The READMEs list them all.
inline constexpr int kStartFailed = 1;

// The whole life of the program: configuration, console, window, the seven stages, the main
// loop and shutdown. Returns the process exit code.
int RunGame(App& app, int showCommand);

// The pieces of RunGame, for benchmarks that drive frames with a chosen delta time.
// StartUp: configuration, console, window and the seven stages; false once a stage failed
// (already reported). EnterMainLoop: cursor, the playing mode. RunFrameSteps: everything of a
// pass after the message pump and the timer tick.
bool StartUp(App& app, int showCommand);
void EnterMainLoop(App& app);
void RunFrameSteps(App& app, double dt);
