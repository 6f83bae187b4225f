#pragma once
// The headless program (glimmerfen-headless [config file]) as a function, so that tests and the
// soak run it as it runs: the game on the headless backend, for a few seconds of a scripted walk,
// or with a config file in place of its own, whose [journal] keys then replay (or record) here.
// It is built with the program, not into the backend, which calls nothing of the program.
#include <string>

namespace headless {

struct ProgramRun {
    int exitCode = 0;
    std::string printed;   // what it prints: the console as a terminal shows it, then each message box
};

// configFile: nullptr for the scripted walk. With a config file the run ends with a quit message
// after frameLimit passes of the message pump, if nothing ended it before (a replay ends with its
// journal, however long that is).
ProgramRun RunProgram(const char* configFile, int frameLimit = 100000000);

} // namespace headless
