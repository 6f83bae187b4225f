// A program of its own, not a contract: runs the game on the headless backend and prints what its
// console and message boxes showed (platform/headless/HeadlessProgram.h).
#include "platform/headless/HeadlessProgram.h"
#include <cstdio>

// With a config file named, the run takes it in place of its own: a journal's [journal] keys
// then replay (or record) on this backend, beside the two real programs.
int main(int argc, char** argv)
{
    const headless::ProgramRun run = headless::RunProgram(argc > 1 ? argv[1] : nullptr);
    std::fputs(run.printed.c_str(), stdout);
    return run.exitCode;
}
