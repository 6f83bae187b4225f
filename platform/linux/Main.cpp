// The Linux program entry: runs the program, then closes the GL context, the window and SDL.
#include "platform/linux/GlObjects.h"
#include "platform/linux/StartUpWarmUp.h"
#include "shell/App.h"
#include <csignal>
#include <memory>

int main()
{
    // A console write to a closed terminal should fail the write, not end the game.
    std::signal(SIGPIPE, SIG_IGN);
    int exitCode = 0;
    {
        const linux_backend::StartUpWarmUp warmUp;
        // The records are large; they live on the heap for the whole run.
        auto app = std::make_unique<App>();
        constexpr int kShowDefault = 10;   // what a desktop launcher asks of a Windows program
        exitCode = RunGame(*app, kShowDefault);
    }
    linux_backend::DestroyGlContext();
    if (SDL_Window* window = linux_backend::MainWindow())
        SDL_DestroyWindow(window);
    SDL_Quit();
    return exitCode;
}
