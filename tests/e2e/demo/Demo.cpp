// The scripted demo that make run and make run-windows show when there is no display to play on:
// the game started in the current folder (the repository root, with its config.ini and Shaders)
// in the private X server the run script started, a short walk, the physics debug view, a
// screenshot, then Escape. Every wait is on frames drawn, so a slow machine only takes longer.
//
//   glimmerfen_demo SCREENSHOT.png native|wine PROGRAM
#include "GameRun.h"
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

int Fail(const std::string& what, const e2e::GameRun& run)
{
    std::fprintf(stderr, "[run] %s; the game's output:\n%s\n", what.c_str(), run.Log().c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::string(argv[2]) != "native" && std::string(argv[2]) != "wine")) {
        std::fprintf(stderr, "usage: %s SCREENSHOT.png native|wine PROGRAM\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const std::string shot = fs::absolute(argv[1]).string();
    e2e::GameRun::Options options;
    options.name = "demo";
    options.program = e2e::Program{std::string(argv[2]) == "native" ? e2e::Launch::Native : e2e::Launch::Wine,
                                   fs::absolute(argv[3]).string()};
    options.folder = fs::current_path().string();
    options.out = fs::absolute(shot).parent_path().string();
    e2e::GameRun run(options);
    if (!run.WaitForMainWindow())
        return Fail("the game window did not appear", run);
    run.Xdotool("mousemove --window " + run.Window() + " 100 100");
    if (!run.WaitForFrames(240))   // the cubes drop in
        return Fail("the game stopped drawing", run);
    run.HoldKeys("w", 90);
    run.HoldKeys("d", 60);
    run.HoldKeys("F7", 4);         // the physics debug view, for the picture
    run.WaitForFrames(90);
    const bool saved = e2e::SaveScreenshot(shot);
    if (saved)
        std::printf("[run] screenshot: %s\n", shot.c_str());
    const auto code = run.QuitWithEscape();
    if (!code)
        return Fail("the game did not end on Escape", run);
    if (*code != 0)
        return Fail("the game ended with exit code " + std::to_string(*code), run);
    std::printf("[run] the game ended with exit code 0\n");
    return saved ? 0 : 1;
}
