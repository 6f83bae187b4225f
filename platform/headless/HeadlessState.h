#pragma once
// Internal state shared by the headless backend's files.
#include "platform/headless/Headless.h"
#include <array>
#include <filesystem>
#include <map>
#include <memory>

namespace headless::detail {

struct Failure {
    Result code;
    int occurrence;
    int calls = 0;   // calls of the operation since the failure was armed
};

struct State {
    std::map<int, FrameScript> frames;
    std::map<int, int64_t> clockOverrides;
    int64_t clockFirst = 16, clockStep = 16;
    int frameLimit = 100000;
    std::function<void(int)> frameHook;
    std::function<void(int)> pumpDoneHook;
    int frame = -1;
    bool pumpDrained = true;
    std::vector<ScriptedEvent> queue;
    size_t queueHead = 0;

    std::optional<std::string> configFile;
    std::filesystem::path configFileOnDisk = "config.ini";
    int32_t desktopWidth = 1920, desktopHeight = 1080;
    std::array<std::optional<ControllerState>, 4> controllers;

    std::map<std::string, Failure, std::less<>> failures;
    SystemFigures system;

    std::u16string console;
    bool consoleOpened = false;
    std::vector<MessageBoxRecord> boxes;
    std::optional<MainWindowDesc> window;
    WindowProcedure procedure = nullptr;
    void* procedureContext = nullptr;
    int showCommand = -1;
    int cursorHides = 0;
    std::optional<WindowRect> clip;
    std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> devices;
    std::shared_ptr<void> graphics;   // the recording graphics device, made on first use
};

State& state();
int64_t ClockAt(int frame);

// The recording device is set to record nothing (the benchmarks' null device): its calls then
// test this flag instead of looking up the recorder. SetRecording keeps it; Reset clears it
// with the recorder it drops.
extern bool recordingNothing;
// The scripted event a message of the queue stands for; null once the queue has moved on.
const ScriptedEvent* EventOf(const PlatformMessage& message);

} // namespace headless::detail
