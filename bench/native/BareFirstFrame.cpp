// The floor of the first frame: a program with none of the game in it that asks SDL for the
// window and the OpenGL context the game asks for (3.3 core, double-buffered, a 32-bit depth
// buffer, borderless at 0, 0), clears it once and swaps. Whatever the game's first frame takes
// beyond this is the game's own; this much is loading SDL, the GL driver and LLVM, opening the
// window, and the driver's own first clear and swap (glimmerfen_native_bench runs the two in
// turns).
//
//   glimmerfen_bare_first_frame [width, default 1440] [height, default 900]
//
// Prints one line: "bare first frame: <ms> ms after the process started".
#include "bench/native/ProcessClock.h"
#include <GL/gl.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int width = argc > 1 ? std::atoi(argv[1]) : 1440;
    const int height = argc > 2 ? std::atoi(argv[2]) : 900;
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "usage: %s [width] [height]\n", argv[0]);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 32);
    SDL_Window* window = SDL_CreateWindow("bare first frame", 0, 0, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "no window or OpenGL 3.3 context: %s\n", SDL_GetError());
        return 1;
    }
    glClearColor(0.0f, 0.2f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    const double firstFrame = SinceProcessStart();
    std::printf("bare first frame: %.0f ms after the process started\n", firstFrame);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
