#include "platform/System.h"
#include "platform/Window.h"
#include "shell/App.h"
#include "shell/ErrorReport.h"
#include "shell/MainWindow.h"

namespace {

struct Stage {
    FailureCode failureCode;
    Result (*run)(App&);
};

// Order matters: each stage builds on the ones before it.
const Stage kStages[] = {
    {FailureCode::HardwareStage, EnumerateHardware},
    {FailureCode::DeviceStage, InitDevice},
    {FailureCode::InputStage, RegisterInput},
    {FailureCode::ShaderStage, LoadShaders},
    {FailureCode::FontStage, LoadFonts},
    {FailureCode::StartingGraphicsStage, LoadStartingGraphics},
    {FailureCode::PhysicsStage, InitPhysics},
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
            HandleRawInputMessage(app, message);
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
    LoadConfiguration(app.config, app.console, app.cpu);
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
        if (!CheckResult(app, stage.failureCode, app.lastResult))
            return false;
    }
    return true;
}

void RunFrameSteps(App& app, double dt)
{
    BeginFrame(app);
    if (app.game.mode == kModePlaying) {
        UpdatePlatforms(app, dt);
        UpdatePlayer(app);
        StepPhysics(app, static_cast<float>(dt));
        UpdateCamera(app, dt);
    }
    GameStateStep(app);
    RenderFrame(app);
    PresentFrame(app);
    ++app.frameCounter;

    if (app.config.debug)
        app.console.UpdateStatusLine(app.lastFrameTime, app.input.mouse.totalX, app.input.mouse.totalY);
    CloseInputFrame(app.input);
}

void EnterMainLoop(App& app)
{
    HideCursor();
    ConfineCursor(app.config.windowRect);
    app.console.Write(u"Entering main loop...\n");
    EnterPlayingMode(app);
    app.game.mode = kModePlaying;
    app.frameCounter = 0;
}

int RunGame(App& app, int showCommand)
{
    if (!StartUp(app, showCommand))
        return 0;   // the failure has been reported; nothing is released, the process ends
    EnterMainLoop(app);

    bool running = true;
    int exitCode = 0;
    while (running) {
        PumpMessages(app, running, exitCode);
        app.timer.Tick(ElapsedClockMs());
        app.lastFrameTime = app.timer.deltaTime;
        RunFrameSteps(app, app.timer.deltaTime);
    }

    app.console.Write(u"Main loop terminated!\n");
    ReleaseDevice(app);
    return exitCode;
}
