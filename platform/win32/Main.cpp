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
    return exitCode;
}
