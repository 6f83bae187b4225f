// Frame rates on the real device, in one process, one window and one device: the game's whole
// frame beside a loop that only clears and presents (the device's floor), beside frames that draw
// one stage of the render alone, so each stage's cost is its frame time above the floor, and
// beside the game's own picture: the calls of a game frame, recorded on the headless device
// (glimmerfen_record_frames, bench/device/CallList.h), replayed with their data and nothing else,
// for a normal frame and one with the debug view on. The game's rate over its replay's is the
// share of the frame the device's work leaves to the program. Before the rounds the replay's
// pixels are compared with the program's own drawing of one frame.
// Started from a folder with config.ini and Shaders/ like the game (and recorded-frames.bin: the
// replays are left out without it): the Windows build under Wine by the end-to-end runner's
// DeviceBench suite (make bench), the native build by scripts/bench-native.sh after its own
// benchmark.
//
//   glimmerfen_device_bench [seconds per sample, default 1] [rounds, default 7] [pacing seconds]
//
// The kinds of frame take turns, one sample of each per round, so a machine whose load changes
// during the run slows every kind alike; the medians over the rounds are reported. With pacing
// seconds, the game then runs that long at rest and as long walking in circles, and every frame's
// time is kept: the median, the 99th percentile and the worst, and each frame over four times the
// median with what it was doing.
#include "bench/Median.h"
#include "bench/device/CallList.h"
#include "bench/device/CheckFrame.h"
#include "bench/device/ReadBack.h"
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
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

// The recorded frames (recorded-frames.bin), when there are any.
std::vector<CallList> recorded;
const CallList* recordedGame = nullptr;
const CallList* recordedDebugView = nullptr;

void GameFrame(App& app)
{
    app.timer.Tick(ElapsedClockMs());
    RunFrameSteps(app, app.timer.deltaTime);
}

void GameFrameWithDebugView(App& app)
{
    app.game.debugView = true;
    GameFrame(app);
    app.game.debugView = false;
}

// What a frame is: the game's whole pass, a replay of recorded calls (clear to present), or what
// it draws between the clear and the present (null draws nothing).
struct FrameKind {
    const char* name;
    void (*draw)(App&);
    void (*whole)(App&) = nullptr;
    const CallList** replay = nullptr;
};

const FrameKind kKinds[] = {
    {"clear+present", nullptr},
    {"game", nullptr, GameFrame},
    {"replay of a game frame", nullptr, nullptr, &recordedGame},
    {"game, debug view", nullptr, GameFrameWithDebugView},
    {"replay, debug view", nullptr, nullptr, &recordedDebugView},
    {"scene boxes", [](App& a) { SceneState(a); DrawSceneObjects(a.graphics, a.simulation); }},
    {"ground grid", [](App& a) { SceneState(a); DrawGroundGrid(a.graphics); }},
    {"debug view (F7)", [](App& a) { OverlayState(a); DrawPhysicsDebugView(a.graphics, a.simulation); }},
    {"keyboard", [](App& a) { OverlayState(a); DrawKeyboardDisplay(a.graphics, a.input.table, 0, -300); }},
    {"mouse+controller",
     [](App& a) {
         OverlayState(a);
         DrawMouseDisplay(a.graphics, a.input.table, 90.0f + 0.0f, -30.0f + -300.0f);
         DrawGamepadDisplay(a.graphics, a.input.gamepads[0], 0, -300);
     }},
    {"mouse totals (text)", [](App& a) { OverlayState(a); DrawMouseTotals(a.graphics, a.input.mouse, a.config); }},
    {"statistics panel", [](App& a) { OverlayState(a); DrawStatisticsPanelStage(a.graphics, a.cpu, a.timer, a.config); }},
    {"20 vertex buffer writes", TwentyWrites<Rewritten::Vertices>},
    {"20 index buffer writes", TwentyWrites<Rewritten::Indices>},
    {"20 constant buffer writes", TwentyWrites<Rewritten::Constants>},
};
constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];
constexpr size_t kFloor = 0, kGame = 1, kReplay = 2, kGameDebug = 3, kReplayDebug = 4;

void OneFrame(App& app, const FrameKind& kind)
{
    DrainMessages();
    if (kind.whole) {
        kind.whole(app);
        return;
    }
    if (kind.replay) {
        ReplayCalls(**kind.replay, app.graphics);
        return;
    }
    BeginFrame(app.graphics.device);
    if (kind.draw)
        kind.draw(app);
    PresentFrame(app.graphics.device, app.config.vsync);
}

// The program's drawing of a frame (draw: up to, not including, its present), then the replay of
// a recording (its calls but the last, the present), each read back before its present.
struct TwoPictures {
    Picture program, replay;
};
TwoPictures ProgramBesideReplay(App& app, void (*draw)(App&), const CallList& list)
{
    TwoPictures two;
    DrainMessages();
    draw(app);
    two.program = ReadRenderTarget(app.graphics.device);
    PresentFrame(app.graphics.device, app.config.vsync);
    CallList untilPresent = list;
    const Call present = untilPresent.calls.back();
    untilPresent.calls.pop_back();
    DrainMessages();
    ReplayCalls(untilPresent, app.graphics);
    two.replay = ReadRenderTarget(app.graphics.device);
    gfx::Present(app.graphics.device.swapChain, present.a, present.b);
    return two;
}

// Pixels of a picture that show something other than the colour the list clears the target to.
size_t DrawnPixels(const Picture& p, const CallList& list)
{
    uint8_t clear[3] = {};
    for (const Call& call : list.calls)
        if (call.op == CallOp::ClearRenderTargetView) {
            for (size_t c = 0; c < 3; ++c)
                clear[c] = static_cast<uint8_t>(std::lround(std::clamp(call.f[c], 0.0f, 1.0f) * 255.0f));
            break;
        }
    size_t drawn = 0;
    for (size_t i = 0; i < p.rgba.size(); i += 4)
        drawn += std::abs(p.rgba[i] - clear[0]) > 1 || std::abs(p.rgba[i + 1] - clear[1]) > 1 ||
                 std::abs(p.rgba[i + 2] - clear[2]) > 1;
    return drawn;
}

bool EndsWithPresent(const CallList* list)
{
    return list && !list->calls.empty() && list->calls.back().op == CallOp::Present;
}

// The frame of CheckFrame.h drawn by the program, then by the replay of its recording: how many
// pixels differ, and by how much at most in any channel. Outside the statistics panel, which shows
// the machine's live figures, the two must agree exactly.
void CompareCheckFrame(App& app)
{
    const CallList* check = FindCallList(recorded, "check");
    if (!EndsWithPresent(check)) {
        std::printf("replay check: no recorded check frame\n");
        return;
    }
    const TwoPictures two = ProgramBesideReplay(app, DrawCheckFrame, *check);
    const Picture &program = two.program, &replay = two.replay;
    if (program.rgba.empty() || replay.rgba.size() != program.rgba.size()) {
        std::printf("replay check: the render target could not be read back\n");
        return;
    }
    const float* live = check->liveRegion;
    size_t differing = 0, differingLive = 0, liveArea = 0;
    int largest = 0;
    uint32_t left = program.width, right = 0, top = program.height, bottom = 0;
    for (size_t i = 0; i < program.rgba.size(); i += 4) {
        const uint32_t x = uint32_t(i / 4 % program.width), row = uint32_t(i / 4 / program.width);
        const uint32_t y = program.bottomUp ? program.height - 1 - row : row;
        const bool inLive = x >= live[0] && x < live[2] && y >= live[1] && y < live[3];
        liveArea += inLive;
        int most = 0;
        for (size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int(program.rgba[i + c]) - int(replay.rgba[i + c])));
        if (most == 0)
            continue;
        if (inLive) {
            ++differingLive;
            continue;
        }
        ++differing;
        largest = std::max(largest, most);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    std::printf("replay check: %zu of %zu pixels outside the statistics panel differ between the program's frame and "
                "its replay (largest difference %d of 255); %zu pixels of the frame are not the clear colour; in the "
                "panel (%.0f, %.0f to the corner), which shows the machine's live figures, %zu of %zu differ\n",
                differing, program.rgba.size() / 4 - liveArea, largest, DrawnPixels(program, *check), double(live[0]),
                double(live[1]), differingLive, liveArea);
    if (differing > 0)
        std::printf("replay check: the differing pixels lie within x %u-%u, y %u-%u\n", left, right, top, bottom);
}

// How near the recorded game frames come to the game's own frame of the moment, which the device
// shades for the game kinds: pixels drawn by each (the shading work) and pixels that differ (the
// recording's cubes lie where they settled on the headless device).
void CompareGameFrames(App& app)
{
    const struct {
        const char* name;
        const CallList* list;
        bool debugView;
    } frames[] = {{"game frame", recordedGame, false}, {"debug-view frame", recordedDebugView, true}};
    for (const auto& f : frames) {
        if (!EndsWithPresent(f.list))
            continue;
        app.game.debugView = f.debugView;
        const TwoPictures two = ProgramBesideReplay(
            app,
            [](App& a) {
                BeginFrame(a.graphics.device);
                RenderFrame(a.graphics, a.simulation, a.game, a.input, a.config, a.cpu, a.timer);
            },
            *f.list);
        app.game.debugView = false;
        if (two.program.rgba.empty() || two.replay.rgba.size() != two.program.rgba.size())
            continue;
        size_t differing = 0;
        for (size_t i = 0; i < two.program.rgba.size(); i += 4)
            differing += std::memcmp(&two.program.rgba[i], &two.replay.rgba[i], 3) != 0;
        const double total = double(two.program.rgba.size() / 4);
        std::printf("replayed %s beside the game's frame now: %.1f %% and %.1f %% of the window drawn, %.1f %% of its "
                    "pixels differ\n",
                    f.name, 100.0 * double(DrawnPixels(two.replay, *f.list)) / total,
                    100.0 * double(DrawnPixels(two.program, *f.list)) / total, 100.0 * double(differing) / total);
    }
}

// Every frame of a run of the real main loop at rest or walking in circles (forward held, the
// right stick turning the view), with where its time went.
struct PacedFrame {
    double ms, pumpMs, stepsMs, atSeconds, dt;
};

std::vector<PacedFrame> PaceFrames(App& app, double seconds, bool walking)
{
    std::vector<PacedFrame> frames;
    const Clock::time_point start = Clock::now();
    Clock::time_point frameStart = start;
    while (frameStart - start < std::chrono::duration<double>(seconds)) {
        if (walking) {
            app.input.table.keyForward.state = ButtonState::Held;
            app.input.gamepads[0].rightX.delta = 0.5f;
        }
        DrainMessages();
        const Clock::time_point pumped = Clock::now();
        GameFrame(app);
        const Clock::time_point end = Clock::now();
        const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        frames.push_back({ms(end - frameStart), ms(pumped - frameStart), ms(end - pumped),
                          std::chrono::duration<double>(frameStart - start).count(), app.timer.deltaTime});
        frameStart = end;
    }
    if (walking) {
        app.input.table.keyForward.state = ButtonState::Up;
        app.input.gamepads[0].rightX.delta = 0.0f;
    }
    return frames;
}

void ReportPacing(const char* what, const std::vector<PacedFrame>& frames, double seconds)
{
    std::vector<double> ms;
    for (const PacedFrame& f : frames)
        ms.push_back(f.ms);
    std::sort(ms.begin(), ms.end());
    const double median = Median(ms);
    const double p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(std::ceil(0.99 * double(ms.size()))) - 1)];
    size_t over = 0;
    for (const PacedFrame& f : frames)
        over += f.ms > 4.0 * median;
    std::printf("pacing %s, %.0f s, %zu frames: median %.3f ms, 99th percentile %.3f ms (%.2f x the median), worst "
                "%.3f ms (%.2f x); %zu frames over 4 x the median\n",
                what, seconds, frames.size(), median, p99, p99 / median, ms.back(), ms.back() / median, over);
    size_t shown = 0;
    for (size_t i = 0; i < frames.size() && shown < 10; ++i) {
        const PacedFrame& f = frames[i];
        if (f.ms <= 4.0 * median)
            continue;
        ++shown;
        std::printf("  frame %zu at %.2f s: %.3f ms, of it %.3f ms in the message pump and %.3f ms in the frame's "
                    "steps (gameplay, render, present); the timer's step %.2f ms\n",
                    i, f.atSeconds, f.ms, f.pumpMs, f.stepsMs, f.dt * 1000.0);
    }
    if (shown < over)
        std::printf("  ... and %zu more\n", over - shown);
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
    const double pacingSeconds = argc > 3 ? std::atof(argv[3]) : 0.0;
    if (!(seconds > 0.0) || rounds < 1 || pacingSeconds < 0.0) {
        std::fprintf(stderr, "usage: %s [seconds per sample] [rounds] [pacing seconds]\n", argv[0]);
        return 2;
    }

    auto app = std::make_unique<App>();
    if (!StartUp(*app, kShowNormal))
        return 1;
    EnterMainLoop(*app);
    if (ReadCallLists("recorded-frames.bin", recorded)) {
        recordedGame = FindCallList(recorded, "game");
        recordedDebugView = FindCallList(recorded, "debug view");
        // Start-up poses, as the recorder drew it.
        CompareCheckFrame(*app);
    }
    const bool replays = recordedGame && recordedDebugView;
    if (!replays)
        std::printf("no recorded game frames (recorded-frames.bin): the replays are left out\n");
    // The cubes fall and settle, the glyph atlas is built: the steady state of a running game.
    for (int i = 0; i < 200; ++i)
        OneFrame(*app, kKinds[kGame]);
    if (replays)
        CompareGameFrames(*app);

    std::printf("window %d x %d, VSync %d; %d rounds of %.2f s per kind\n", app->config.windowWidth,
                app->config.windowHeight, app->config.vsync ? 1 : 0, rounds, seconds);
    std::vector<std::vector<double>> fps(kKindCount);
    std::vector<double> ratios, overReplay, debugOverReplay;
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < kKindCount; ++k)
            if (!kKinds[k].replay || replays)
                fps[k].push_back(MeasureFramesPerSecond(*app, kKinds[k], seconds));
        ratios.push_back(fps[kGame].back() / fps[kFloor].back());
        std::printf("round %d: floor %.1f fps, game %.1f fps, ratio %.3f", round + 1, fps[kFloor].back(),
                    fps[kGame].back(), ratios.back());
        if (replays) {
            overReplay.push_back(fps[kGame].back() / fps[kReplay].back());
            debugOverReplay.push_back(fps[kGameDebug].back() / fps[kReplayDebug].back());
            std::printf("; over its replay %.3f, debug view %.3f", overReplay.back(), debugOverReplay.back());
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    const double floorMs = 1000.0 / Median(fps[kFloor]);
    std::printf("\n%-26s %10s %10s %12s\n", "frame", "fps", "ms/frame", "ms over floor");
    for (size_t k = 0; k < kKindCount; ++k) {
        if (fps[k].empty())
            continue;
        const double rate = Median(fps[k]);
        std::printf("%-26s %10.1f %10.3f %12.3f\n", kKinds[k].name, rate, 1000.0 / rate, 1000.0 / rate - floorMs);
    }
    const auto range = [](const std::vector<double>& v) {
        char text[96];
        std::snprintf(text, sizeof text, "%.3f (min %.3f, max %.3f)", Median(v), *std::min_element(v.begin(), v.end()),
                      *std::max_element(v.begin(), v.end()));
        return std::string(text);
    };
    std::printf("\ngame / clear+present: median of the rounds' ratios %s\n", range(ratios).c_str());
    if (replays) {
        std::printf("game / its own picture: median of the rounds' ratios %s\n", range(overReplay).c_str());
        std::printf("game with the debug view / its own picture: median of the rounds' ratios %s\n",
                    range(debugOverReplay).c_str());
    }
    std::fflush(stdout);

    if (pacingSeconds > 0.0) {
        std::printf("\n");
        ReportPacing("at rest", PaceFrames(*app, pacingSeconds, false), pacingSeconds);
        ReportPacing("walking", PaceFrames(*app, pacingSeconds, true), pacingSeconds);
    }

    ReleaseDevice(app->graphics, app->console);
    return 0;
}
