#pragma once
// A game that has run its start-up stages on the headless machine and entered the playing mode,
// ready for frames to be stepped by hand.
#include "platform/headless/Headless.h"
#include "platform/headless/RecordedCalls.h"
#include "shell/App.h"
#include <cstdlib>
#include <memory>

inline std::unique_ptr<App> StartedApp(headless::Recording recording)
{
    headless::Reset();
    headless::SetRecording(recording);
    auto app = std::make_unique<App>();
    if (!StartUp(*app, 1))
        std::abort();
    EnterMainLoop(*app);
    return app;
}
