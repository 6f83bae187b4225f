// The entry and the main loop: the only code besides the window procedure that sees the whole App.
#include "game/DebugDrawer.h"
#include "game/Scene.h"
#include "graphics/Buffers.h"
#include "graphics/Device.h"
#include "graphics/Fonts.h"
#include "graphics/Hardware.h"
#include "graphics/Shaders.h"
#include "input/RawInput.h"
#include "platform/Console.h"
#include "platform/Journal.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "render/RenderFrame.h"
#include "shell/App.h"
#include "shell/ErrorReport.h"
#include "shell/FrameDigest.h"
#include "shell/MainWindow.h"

namespace {

struct Stage {
    FailureCode failureCode;
    Result (*run)(App&);
};

ResultReporter Reporter(App& app) { return {app.console, app.lastResult}; }

// Order matters: each stage builds on the ones before it.
const Stage kStages[] = {
    {FailureCode::HardwareStage, [](App& app) { return EnumerateHardware(app.graphics.hardware, Reporter(app)); }},
    {FailureCode::DeviceStage,
     [](App& app) { return InitDevice(app.graphics.device, app.graphics.hardware, app.config, Reporter(app)); }},
    {FailureCode::InputStage, [](App& app) { return RegisterInput(app.input, app.config, app.console); }},
    {FailureCode::ShaderStage, [](App& app) { return LoadShaders(app.graphics, Reporter(app)); }},
    {FailureCode::FontStage,
     [](App& app) { return LoadFonts(app.graphics.fonts, app.graphics.device.device, Reporter(app)); }},
    {FailureCode::StartingGraphicsStage,
     [](App& app) { return LoadStartingGraphics(app.graphics, app.config, Reporter(app)); }},
    {FailureCode::PhysicsStage,
     [](App& app) {
         return InitPhysics(app.simulation, std::make_unique<DXDebugDrawer>(app.graphics), app.game.followedIndex,
                            app.console);
     }},
};

// The message pump of one pass: raw input to its handler, the rest to the window procedure.
void PumpMessages(App& app, bool& running, int& exitCode)
{
    PlatformMessage message;
    while (PeekNextMessage(message)) {
        switch (message.kind) {
        case MessageKind::Quit:
            running = false;            // draining continues
            exitCode = message.exitCode;
            break;
        case MessageKind::RawInput:
            HandleRawInputMessage(app.input, message);
            break;
        case MessageKind::Other:
            TranslateAndDispatch(message);
            break;
        }
    }
}

} // namespace

bool StartUp(App& app, int showCommand)
{
    LoadConfiguration(app.config, app.console, app.cpu.history, app.cpu.capacity);
    app.console.enabled = app.config.debug;
    if (app.config.debug) {
        app.console.Open();
        app.console.Write(u"---> START OF DEBUG CONSOLE <---\n");
    }
    app.game.debugView = false;
    CreateGameWindow(app);
    ShowMainWindow(showCommand);

    for (const Stage& stage : kStages) {
        app.lastResult = stage.run(app);
        if (!CheckResult(Reporter(app), stage.failureCode, app.lastResult))
            return false;
    }
    return true;
}

namespace {

// The frame's picture, and over it a replay's line (outside a replay there is none, and the
// picture is the game's alone). The replay's viewer may show the debug view the other way than
// recorded: it only draws, so the replayed run stays as it was.
void DrawFrame(App& app)
{
    const ReplayScreen replay = ReplayScreenNow();
    GameState shown = app.game;
    shown.debugView = shown.debugView != replay.debugViewFlipped;
    RenderFrame(app.graphics, app.simulation, shown, app.input, app.config, app.cpu, app.timer);
    if (!replay.line.empty()) {
        DrawReplayLine(app.graphics, replay.line, app.config);
        ReplayScreenDrawn(replay);
    }
}

// A paused replay's frame once more, with its new line: nothing of the game steps, and the
// processor graph keeps the samples it had.
void RedrawReplayFrame(App& app)
{
    const auto history = app.cpu.history;
    BeginFrame(app.graphics.device);
    DrawFrame(app);
    PresentFrame(app.graphics.device, app.config.vsync);
    app.cpu.history = history;
}

} // namespace

void RunFrameSteps(App& app, double dt)
{
    BeginFrame(app.graphics.device);
    if (app.game.mode == kModePlaying)
        UpdateSimulation(app.simulation, app.input, app.config, app.game.followedIndex, dt, app.graphics.viewMatrix);
    GameStateStep(app.game, app.input.table);
    DrawFrame(app);
    PresentFrame(app.graphics.device, app.config.vsync);
    ++app.frameCounter;

    // The status line counts the timer's delta, not dt: a benchmark's chosen step is not time
    // that passed.
    if (app.config.debug)
        app.console.UpdateStatusLine(app.timer.deltaTime, app.input.mouse.totalX, app.input.mouse.totalY);
    CloseInputFrame(app.input);
}

void EnterMainLoop(App& app)
{
    HideCursor();
    ConfineCursor(app.config.windowRect);
    app.console.Write(u"Entering main loop...\n");
    EnterPlayingMode(app.simulation);
    app.game.mode = kModePlaying;
    app.frameCounter = 0;
}

int RunGame(App& app, int showCommand)
{
    const JournalStart journal = StartJournal(GLIMMERFEN_VERSION);
    if (journal.outcome == JournalStart::Outcome::Failed) {
        // Before anything else: a bad journal or [journal] section ends the run untouched.
        SayOnConsole(journal.message);
        ShowMessageBox(journal.message.c_str(), u"Error");
        return kJournalRefused;
    }
    const bool journaling = journal.outcome != JournalStart::Outcome::Off;
    if (journaling) {
        app.console.Open();
        SayOnConsole(journal.message);
    }

    if (!StartUp(app, showCommand)) {
        FinishJournal();
        // The failure has been reported; nothing is released, the process ends, and its caller
        // (a launcher, a script) learns that the game never ran.
        return kStartFailed;
    }
    EnterMainLoop(app);

    bool running = true;
    int exitCode = 0;
    while (running) {
        if (journaling && AwaitReplayFrame() == ReplayTurn::RedrawFrame) {
            RedrawReplayFrame(app);
            continue;
        }
        PumpMessages(app, running, exitCode);
        app.timer.Tick(ElapsedClockMs());
        RunFrameSteps(app, app.timer.deltaTime);
        if (journaling)   // the digest is only worth its hashing to a journal
            EndJournalFrame(DigestOf(app));
    }

    app.console.Write(u"Main loop terminated!\n");
    ReleaseDevice(app.graphics, app.console);
    const JournalVerdict verdict = FinishJournal();
    if (verdict.replayed) {
        if (!verdict.timing.empty())
            SayOnConsole(verdict.timing);
        SayOnConsole(verdict.line);
        return verdict.exitCode;
    }
    return exitCode;
}
