#pragma once
// Runs the real main loop on the headless backend: a fresh machine and a fresh App per run.
#include "platform/headless/Headless.h"
#include "shell/App.h"
#include <functional>
#include <memory>
#include <string>

class HeadlessRun {
public:
    HeadlessRun() { headless::Reset(); }

    void Config(const std::string& text) { headless::SetConfigFile(text); }

    // Calls check(app, k) at the start of frame k's pump, that is with the state frame k - 1
    // left behind (input closed, poses stepped).
    void OnFrame(std::function<void(App&, int)> check)
    {
        App* raw = app.get();
        headless::SetFrameHook([raw, check](int frame) { check(*raw, frame); });
    }

    // Calls check(app, k) once frame k's pump is done: the input as frame k's steps see it.
    void AfterPump(std::function<void(App&, int)> check)
    {
        App* raw = app.get();
        headless::SetPumpDoneHook([raw, check](int frame) { check(*raw, frame); });
    }

    // Runs frames 0 .. last (the quit arrives in frame last's pump, which still runs in full).
    int Run(int last)
    {
        headless::SetFrameLimit(last);
        return RunGame(*app, 1);
    }

    std::unique_ptr<App> app = std::make_unique<App>();
};
