// The Windows program entry: hands the show command to the program and returns its exit code.
#include "platform/win32/Win32Common.h"
#include "shell/App.h"
#include <memory>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand)
{
    int exitCode = 0;
    {
        // The records are large; they live on the heap for the whole run.
        auto app = std::make_unique<App>();
        exitCode = RunGame(*app, showCommand);
    }
    // Only now has the program given the driver its last command (the records' own releases
    // come with the end of the block above).
    win32::FinishGraphicsWork();
    // The program has nothing left to flush or write. Returning would go through ExitProcess and
    // the teardown of every system library; under Wine that teardown runs on the Unix side after
    // the process has told the server it is done, and on a starved machine it outlasts the
    // server's grace period and the process is killed (status 137 instead of the exit code).
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    return exitCode;
}
