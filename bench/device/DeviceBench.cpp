// Frame rates on the real device, in one process, one window and one device: the game's whole
// frame beside a loop that only clears and presents (the device's floor), and beside frames
// that draw one stage of the render alone, so each stage's cost is its frame time above the floor.
// Started from a folder with config.ini and Shaders/ like the game: the Windows build under Wine
// by the end-to-end runner's DeviceBench suite (make bench), the native build by
// scripts/bench-native.sh after its own benchmark.
//
//   glimmerfen_device_bench [seconds per sample, default 1] [rounds, default 7]
//
// The kinds of frame take turns, one sample of each per round, so a machine whose load changes
// during the run slows every kind alike; the medians over the rounds are reported.
#include "bench/Median.h"
#include "graphics/Device.h"
#include "graphics/IndexLists.h"
#include "graphics/Shaders.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "render/InputDisplay.h"
#include "render/RenderFrame.h"
#include "shell/App.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kShowNormal = 1;   // how Windows asks for a window shown at its own size

// The message queue is kept empty so the window stays responsive; input is not wanted here.
void DrainMessages()
{
    PlatformMessage message;
    while (PeekNextMessage(message))
        if (message.kind == MessageKind::Other)
            TranslateAndDispatch(message);
}

void SceneState(App& app)
{
    gfx::OMSetDepthStencilState(app.graphics.device.context, app.graphics.device.depthOnState, 1);
    BindShaderProgram(app.graphics.device, app.graphics.testProgram);
}

void OverlayState(App& app)
{
    gfx::OMSetDepthStencilState(app.graphics.device.context, app.graphics.device.depthOffState, 1);
    BindShaderProgram(app.graphics.device, app.graphics.plainProgram);
}

// A write-discard copy into the shared index buffer, as every indexed draw of the program makes.
void WriteIndices(GraphicsDevice& d, const uint32_t* indices, size_t count)
{
    void* mapped = nullptr;
    if (Failed(gfx::Map(d.context, d.indexBuffer, gfx::MapType::WriteDiscard, &mapped)))
        return;
    std::memcpy(mapped, indices, count * sizeof(uint32_t));
    gfx::Unmap(d.context, d.indexBuffer);
}

// Twenty draws of one small square in which only one of the three shared buffers changes from
// draw to draw: what a write-discard mapping of that buffer costs on this device (every kind maps
// the index buffer every draw, as every indexed draw of the program does).
enum class Rewritten { Vertices, Indices, Constants };
template <Rewritten kind>
void TwentyWrites(App& app)
{
    OverlayState(app);
    GraphicsState& g = app.graphics;
    const ColorVertex square[2][4] = {{{0, 0, 0, kWhite}, {4, 0, 0, kWhite}, {4, 4, 0, kWhite}, {0, 4, 0, kWhite}},
                                      {{0, 0, 0, kWhite}, {5, 0, 0, kWhite}, {5, 5, 0, kWhite}, {0, 5, 0, kWhite}}};
    // The same two triangles, listed in either order.
    static constexpr uint32_t kIndices[2][6] = {{0, 2, 1, 0, 3, 2}, {0, 3, 2, 0, 2, 1}};
    const Color colors[2] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    for (int i = 0; i < 20; ++i) {
        WriteVertices(g.device, square[kind == Rewritten::Vertices ? i % 2 : 0], 4);
        WriteIndices(g.device, kIndices[kind == Rewritten::Indices ? i % 2 : 0], 6);
        UploadObjectConstants(g.device, Translate(-700, 430, 0), g.overlayView, g.overlayProjection,
                              colors[kind == Rewritten::Constants ? i % 2 : 0]);
        SetTopology(g.device, gfx::Topology::TriangleList);
        gfx::DrawIndexed(g.device.context, 6, 0, 0);
    }
}

// What a frame draws between the clear and the present; null draws nothing.
struct FrameKind {
    const char* name;
    void (*draw)(App&);
    bool wholeGame;   // the real pass: timer, gameplay, render, status, end of frame
};

const FrameKind kKinds[] = {
    {"clear+present", nullptr, false},
    {"game", nullptr, true},
    {"scene boxes", [](App& a) { SceneState(a); DrawSceneObjects(a.graphics, a.simulation); }, false},
    {"ground grid", [](App& a) { SceneState(a); DrawGroundGrid(a.graphics); }, false},
    {"debug view (F7)", [](App& a) { OverlayState(a); DrawPhysicsDebugView(a.graphics, a.simulation); }, false},
    {"keyboard", [](App& a) { OverlayState(a); DrawKeyboardDisplay(a.graphics, a.input.table, 0, -300); }, false},
    {"mouse+controller",
     [](App& a) {
         OverlayState(a);
         DrawMouseDisplay(a.graphics, a.input.table, 90.0f + 0.0f, -30.0f + -300.0f);
         DrawGamepadDisplay(a.graphics, a.input.gamepads[0], 0, -300);
     },
     false},
    {"mouse totals (text)", [](App& a) { OverlayState(a); DrawMouseTotals(a.graphics, a.input.mouse, a.config); }, false},
    {"statistics panel", [](App& a) { OverlayState(a); DrawStatisticsPanelStage(a.graphics, a.cpu, a.timer, a.config); }, false},
    {"20 vertex buffer writes", TwentyWrites<Rewritten::Vertices>, false},
    {"20 index buffer writes", TwentyWrites<Rewritten::Indices>, false},
    {"20 constant buffer writes", TwentyWrites<Rewritten::Constants>, false},
};
constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

void OneFrame(App& app, const FrameKind& kind)
{
    DrainMessages();
    if (kind.wholeGame) {
        app.timer.Tick(ElapsedClockMs());
        RunFrameSteps(app, app.timer.deltaTime);
        return;
    }
    BeginFrame(app.graphics.device);
    if (kind.draw)
        kind.draw(app);
    PresentFrame(app.graphics.device, app.config.vsync);
}

// Frames of one kind for about `seconds`; the first frame of a turn is not counted, since it
// may still be paying for the previous kind's work.
double MeasureFramesPerSecond(App& app, const FrameKind& kind, double seconds)
{
    OneFrame(app, kind);
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    long frames = 0;
    Clock::time_point now = start;
    while (now < end) {
        OneFrame(app, kind);
        ++frames;
        now = Clock::now();
    }
    return static_cast<double>(frames) / std::chrono::duration<double>(now - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    if (!(seconds > 0.0) || rounds < 1) {
        std::fprintf(stderr, "usage: %s [seconds per sample] [rounds]\n", argv[0]);
        return 2;
    }

    auto app = std::make_unique<App>();
    if (!StartUp(*app, kShowNormal))
        return 1;
    EnterMainLoop(*app);
    // The cubes fall and settle, the glyph atlas is built: the steady state of a running game.
    for (int i = 0; i < 200; ++i)
        OneFrame(*app, kKinds[1]);

    std::printf("window %d x %d, VSync %d; %d rounds of %.2f s per kind\n", app->config.windowWidth,
                app->config.windowHeight, app->config.vsync ? 1 : 0, rounds, seconds);
    std::vector<std::vector<double>> fps(kKindCount);
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < kKindCount; ++k)
            fps[k].push_back(MeasureFramesPerSecond(*app, kKinds[k], seconds));
        ratios.push_back(fps[1].back() / fps[0].back());
        std::printf("round %d: floor %.1f fps, game %.1f fps, ratio %.3f\n", round + 1, fps[0].back(),
                    fps[1].back(), ratios.back());
        std::fflush(stdout);
    }

    const double floorMs = 1000.0 / Median(fps[0]);
    std::printf("\n%-22s %10s %10s %12s\n", "frame", "fps", "ms/frame", "ms over floor");
    for (size_t k = 0; k < kKindCount; ++k) {
        const double rate = Median(fps[k]);
        std::printf("%-22s %10.1f %10.3f %12.3f\n", kKinds[k].name, rate, 1000.0 / rate, 1000.0 / rate - floorMs);
    }
    std::printf("\ngame / clear+present: median of the rounds' ratios %.3f (min %.3f, max %.3f)\n", Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));

    ReleaseDevice(app->graphics, app->console);
    return 0;
}
