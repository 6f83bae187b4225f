// A program of its own, not a contract: runs the game for a few seconds on the headless backend and prints what its console showed.
#include "platform/headless/Headless.h"
#include "shell/App.h"
#include "shell/Text.h"
#include <cstdio>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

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

// With a config file named, the run takes it in place of its own: a journal's [journal] keys
// then replay (or record) on this backend, beside the two real programs.
int main(int argc, char** argv)
{
    headless::Reset();
    if (argc > 1) {
        std::ifstream file(argv[1], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 2;
        }
        std::ostringstream bytes;
        bytes << file.rdbuf();
        headless::SetConfigFile(bytes.str());
    } else {
        headless::SetConfigFile("[game]\nDebug=1\n");
    }
    headless::SetClock(16, 16);
    // A short walk: forward for a second, a jump, then Escape.
    headless::At(10).KeyDown(0x57);
    headless::At(70).KeyUp(0x57).KeyDown(0x20);
    headless::At(72).KeyUp(0x20);
    headless::At(180).KeyDown(0x1B);
    // A replay ends with its journal, however long that is.
    headless::SetFrameLimit(argc > 1 ? 100000000 : 240);
    auto app = std::make_unique<App>();
    const int exitCode = RunGame(*app, 1);
    std::printf("%s\n", AsTerminalShowsIt(NarrowAscii(headless::ConsoleText())).c_str());
    std::printf("frames: %u, exit code: %d\n", app->frameCounter, exitCode);
    return exitCode;
}
