// The headless program's run. Implements HeadlessProgram.h.
#include "platform/headless/HeadlessProgram.h"
#include "platform/Journal.h"
#include "platform/headless/Headless.h"
#include "platform/headless/RecordedCalls.h"
#include "platform/portable/RegularFile.h"
#include "shell/App.h"
#include "shell/Text.h"
#include <cstring>
#include <memory>

namespace headless {

namespace {

// What a terminal shows: a carriage return starts the line over, so only the last rewrite of
// the status line stays.
std::string AsTerminalShowsIt(const std::string& text)
{
    std::string shown, line;
    size_t column = 0;
    for (char c : text) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            shown += line + '\n';
            line.clear();
            column = 0;
        } else {
            if (column < line.size())
                line[column] = c;
            else
                line.push_back(c);
            ++column;
        }
    }
    return shown + line;
}

} // namespace

ProgramRun RunProgram(const char* configFile, int frameLimit)
{
    Reset();
    // Nothing here looks at the draws: a recording of them would grow with every frame.
    SetRecording(Recording::Nothing);
    if (configFile) {
        std::string bytes;
        int error = 0;
        if (!ReadRegularFile(configFile, bytes, error))
            return {kJournalRefused, std::string("cannot read ") + configFile + ": " + std::strerror(error) + "\n"};
        SetConfigFile(std::move(bytes), configFile);
    } else {
        SetConfigFile("[game]\nDebug=1\n");
    }
    SetClock(16, 16);
    // A short walk: forward for a second, a jump, then Escape.
    At(10).KeyDown(0x57);
    At(70).KeyUp(0x57).KeyDown(0x20);
    At(72).KeyUp(0x20);
    At(180).KeyDown(0x1B);
    SetFrameLimit(configFile ? frameLimit : 240);
    // No one is at this window to release a replay that waits for its viewer (its last frame
    // held, or paused): it is ended there as Escape ends it.
    SetFrameHook([](int frame) {
        if (ReplayAwaitsViewer())
            At(frame).WindowKeyDown(0x1B);
    });
    auto app = std::make_unique<App>();
    ProgramRun run;
    run.exitCode = RunGame(*app, 1);
    SetFrameHook(nullptr);
    run.printed = AsTerminalShowsIt(NarrowAscii(ConsoleText())) + "\n";
    for (const MessageBoxRecord& box : MessageBoxes())
        run.printed += "[message box] " + NarrowAscii(box.caption) + ": " + NarrowAscii(box.text) + "\n";
    run.printed += "frames: " + std::to_string(app->frameCounter) + ", exit code: " + std::to_string(run.exitCode) + "\n";
    return run;
}

} // namespace headless
