// Preloaded into the native program by the end-to-end runner (LD_PRELOAD): every buffer swap
// appends one byte to the file named by GLIMMERFEN_FRAME_COUNT, so the file's size is the number
// of frames presented. The runner waits on that count the way it waits on Wine's trace of
// Present for the Windows build; the program itself knows nothing of it.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    using Swap = void (*)(SDL_Window*);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static const int counter = [] {
        const char* path = getenv("GLIMMERFEN_FRAME_COUNT");
        return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    if (real)
        real(window);
    if (counter >= 0) {
        const char frame = '.';
        [[maybe_unused]] const ssize_t written = write(counter, &frame, 1);
    }
}
