#pragma once
// One frame drawn from records set by hand (start-up poses, a set camera, the input at rest, set
// timer and processor figures), so that the headless recorder and a real device draw exactly the
// same frame: the frame on which the replay's pixels are compared with the program's own.
#include "graphics/Device.h"
#include "graphics/Matrix.h"
#include "render/RenderFrame.h"
#include "shell/App.h"

inline void SetCheckFrameRecords(App& app)
{
    app.game.debugView = false;
    app.input.mouse.totalX = 0.0f;
    app.input.mouse.totalY = 0.0f;
    app.timer.framesInWindow = 1;
    app.timer.framesPerSecond = 59.5f;
    app.timer.maxFramesPerSecond = 240.25f;
    for (size_t k = 0; k < app.cpu.history.size(); ++k)
        app.cpu.history[k] = static_cast<uint16_t>(k * 7 % 41);
    app.graphics.viewMatrix = LookAtLH({2.0f, 3.0f, -6.0f}, {0, 0.5f, 0}, {0, 1, 0});
}

// The frame up to its present (the caller presents or reads back first).
inline void DrawCheckFrame(App& app)
{
    SetCheckFrameRecords(app);
    BeginFrame(app.graphics.device);
    RenderFrame(app.graphics, app.simulation, app.game, app.input, app.config, app.cpu, app.timer);
}
