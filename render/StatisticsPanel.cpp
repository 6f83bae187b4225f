// The statistics panel in the bottom-right corner.
#include "render/StatisticsPanel.h"
#include "graphics/Drawing.h"
#include "graphics/TextDrawing.h"
#include "platform/System.h"
#include "render/CpuUsageSampler.h"
#include "shell/FrameTimer.h"
#include "shell/GameConfig.h"
#include <array>
#include <charconv>
#include <cmath>

namespace {

constexpr Color kPanelBackground{0, 0, 0, 0.2f};
constexpr Color kFrameColor{0, 0.73f, 0.73f, 1};
constexpr Color kProcessorColor{1, 0.06f, 0.6f, 1};

float F(double v) { return static_cast<float>(v); }

} // namespace

void DrawStatisticsPanel(GraphicsState& graphics, CpuUsageSampler& cpu, const FrameTimer& timer,
                         const GameConfig& config, float X, float Y)
{
    const int16_t usage = cpu.Sample();

    ReadWorkingSetSize(cpu.workingSetBytes);   // a failed read keeps the previous figure
    const double workingSet = cpu.workingSetBytes;
    const double ram = workingSet / static_cast<double>(graphics.hardware.totalPhysicalMemory) * 100.0;
    const double mb = workingSet / 1000000.0;

    // The bar runs from red through green toward blue as the frames of this second add up.
    const int32_t n = timer.framesInWindow;
    Color bar;
    double barEnd;
    if (n < 256) {
        bar = {static_cast<float>(255 - n) / 255.0f, static_cast<float>(n) / 255.0f, 0, 1};
        barEnd = n * 0.7843 + X - 260;
    } else {
        bar = {0, static_cast<float>(510 - n) / 255.0f, static_cast<float>(n - 255) / 255.0f, 1};
        barEnd = X + 200.7808 - 260;
    }
    const float e = F(std::trunc(barEnd));
    const float left = X - 260;

    // Frame-rate bar, with ticks at 10, 30, 60, 100 and 200 frames (0.7843 pixels per frame).
    DrawRect(graphics, 200, 10, left, Y - 174, kPanelBackground, kWhite);
    DrawThickLine(graphics, 10, left, Y - 179, e, Y - 179, bar, bar, kWhite);
    DrawRectOutline(graphics, 200, 10, left, Y - 174, 1, kFrameColor, kWhite);
    for (double d : {252.157, 236.471, 212.942, 181.57, 103.14})
        DrawThickLine(graphics, 1, F(X - d), Y - 174, F(X - d), Y - 184, kFrameColor, kFrameColor, kWhite);

    // Processor graph: the history over 200 pixels, 100 % rising 50 pixels above Y − 110.
    DrawRect(graphics, 200, 54, left, Y - 108, kPanelBackground, kWhite);
    const float c = static_cast<float>(cpu.capacity);
    const float step = c > 1 ? 100.0f / (c - 1) : 0.0f;   // a one-sample capacity would divide by 0
    auto px = [&](size_t k) { return static_cast<float>(2 * k) * step + left; };
    auto py = [&](uint16_t sample) { return F((Y - 110) - sample * 0.5); };
    // Drawn together: the graph is most of the panel's primitives. (Main-loop thread only: the
    // scratch outlives the call so that it is not cleared every frame.) The history is walked in
    // order: indexing a deque costs a division per sample.
    static std::array<Line2D, kLinesPerDraw> graph;
    size_t lines = 0;
    const size_t samples = cpu.history.size();
    auto sample = cpu.history.begin();
    float previousX = samples ? px(0) : 0.0f, previousY = samples ? py(*sample) : 0.0f;
    for (size_t i = 1; i < samples; ++i) {
        const float x = px(i), y = py(*++sample);
        graph[lines++] = {previousX, previousY, x, y, kProcessorColor, kProcessorColor};
        previousX = x;
        previousY = y;
        if (lines == graph.size() || i + 1 == samples) {
            DrawLines2D(graphics, graph.data(), lines, kWhite);
            lines = 0;
        }
    }
    DrawRectOutline(graphics, 200, 54, left, Y - 108, 1, kFrameColor, kWhite);

    // Processor bar: 1.945 pixels per percent, starting 2 pixels in.
    DrawRect(graphics, 200, 10, left, Y - 83, kPanelBackground, kWhite);
    DrawThickLine(graphics, 10, left, Y - 88, F(usage * 1.945 + X - 258), Y - 88, kProcessorColor, kProcessorColor,
                  kWhite);
    DrawRectOutline(graphics, 200, 10, left, Y - 83, 1, kFrameColor, kWhite);

    // The configured size is any 32-bit value; the text positions are taken in 64 bits, where
    // no offset overflows, and equal the 32-bit ones wherever those do not.
    const int64_t W = config.windowWidth, H = config.windowHeight;
    auto at = [](int64_t v) { return static_cast<float>(v); };
    FontSet& fonts = graphics.fonts;
    static TextLine fpsLine, maxLine, cpuLine, ramLine, allocLine;   // main-loop thread only
    const double fps = timer.framesPerSecond, maxFps = timer.maxFramesPerSecond;
    // "FPS: %.2f (%i)": the count changes every frame, the rate once a second. The rate's part
    // is formatted when it changes; the count's digits are those printf's %i gives.
    if (fpsLine.NeedsFormatting(fonts, fps)) {
        FormatTextBuffer(fonts, "FPS: %.2f (", fps);
        fpsLine.Keep(fonts);
    }
    char count[16];
    char* end = std::to_chars(count, count + sizeof count - 2, n).ptr;
    end[0] = ')';
    end[1] = 0;
    AppendTextBuffer(fonts, count);
    DrawText(graphics, at(W - 260), at(H - 200));
    DrawTextLine(graphics, maxLine, at(W - 125), at(H - 200), maxFps, 0,
                 [&] { FormatTextBuffer(fonts, "Max: %.2f", maxFps); });
    DrawTextLine(graphics, cpuLine, at(W - 260), at(H - 78), usage, 0,
                 [&] { FormatTextBuffer(fonts, "CPU usage: %d%%", static_cast<int>(usage)); });
    DrawTextLine(graphics, ramLine, at(W - 260), at(H - 64), ram, 0,
                 [&] { FormatTextBuffer(fonts, "RAM usage: %.2f%%", ram); });
    DrawTextLine(graphics, allocLine, at(W - 260), at(H - 50), mb, 0,
                 [&] { FormatTextBuffer(fonts, "Alloc.: %.3f MB", mb); });
}
