// The processor sampler and the statistics panel.
#include "graphics/Shaders.h"
#include "render/CpuUsageSampler.h"
#include "render/StatisticsPanel.h"
#include "tests/support/StartedGraphics.h"
#include <cstdint>
#include <cstdio>

namespace {

// One call of Sample on a machine whose figures the step sets.
struct SampleStep {
    uint64_t tick;
    uint64_t systemKernel, systemUser, processKernel, processUser;
    bool timesFail;
    int16_t returned;
    size_t historyGrowth;   // samples appended by this call
};

struct SamplerCase {
    const char* name;
    std::vector<SampleStep> steps;
};

class Sampler : public ::testing::TestWithParam<SamplerCase> {};

TEST_P(Sampler, MeasuresAtMostEveryTwoHundredMilliseconds)
{
    headless::Reset();
    CpuUsageSampler cpu;
    cpu.history.assign(99, 0);   // as the configuration loader leaves it
    cpu.capacity = 200;   // room to count every appended sample
    for (const SampleStep& step : GetParam().steps) {
        headless::SystemFigures& s = headless::System();
        s.tickCountMs = step.tick;
        s.systemKernel = step.systemKernel;
        s.systemUser = step.systemUser;
        s.processKernel = step.processKernel;
        s.processUser = step.processUser;
        if (step.timesFail)
            headless::FailOperation("ReadProcessTimes", -1, 0);
        const size_t before = cpu.history.size();
        EXPECT_EQ(cpu.Sample(), step.returned) << "at tick " << step.tick;
        EXPECT_EQ(cpu.history.size() - before, step.historyGrowth);
        if (step.historyGrowth) {
            EXPECT_EQ(cpu.history.back(), static_cast<uint16_t>(std::clamp<int>(step.returned, 0, 100)));
            EXPECT_EQ(cpu.clampedPercent, cpu.history.back());
        }
        EXPECT_EQ(cpu.busy.load(), 0);
    }
}

const SamplerCase kSamplerCases[] = {
    {"FirstCallHasNoInterval", {{1000, 10, 10, 1, 1, false, -1, 1}}},
    {"TooSoonAddsNothing", {{1000, 10, 10, 1, 1, false, -1, 1}, {1150, 2000, 10, 500, 1, false, -1, 0}}},
    {"TwoHundredIsStillTooSoon", {{1000, 10, 10, 1, 1, false, -1, 1}, {1200, 2000, 10, 500, 1, false, -1, 0}}},
    {"ShareOfTheWholeMachine",
     {{1000, 1000, 1000, 0, 0, false, -1, 1}, {1201, 1800, 1200, 50, 20, false, 7, 1}}},
    {"TruncatedTowardZero",
     {{1000, 0, 0, 0, 0, false, -1, 1}, {1300, 300, 0, 199, 0, false, 66, 1}}},
    {"AboveAHundredIsKeptButRecordedAsHundred",
     {{1000, 0, 0, 0, 0, false, -1, 1}, {1300, 100, 0, 100, 3, false, 103, 1}}},
    {"NoSystemTimePassedKeepsTheValue",
     {{1000, 0, 0, 0, 0, false, -1, 1}, {1300, 100, 0, 10, 0, false, 10, 1}, {1600, 100, 0, 90, 0, false, 10, 1}}},
    {"FailedTimeReadKeepsEverything",
     {{1000, 0, 0, 0, 0, false, -1, 1}, {1300, 100, 0, 10, 0, true, -1, 0}}},
    {"ProcessClockRunningBackwardsStaysFinite",
     {{1000, 0, 0, 50, 0, false, -1, 1}, {1300, 100, 0, 0, 0, false, 0, 1}}},
    // Two cores over 200 ms: 4,000,000 ticks of 100 ns. A process clock 15.625 ms behind wraps
    // its difference to about 1.8e19, a quotient of 4.6e14 whose low 16 bits are not a usage.
    {"ProcessClockRunningBackwardsOnRealFigures",
     {{1000, 40000000, 40000000, 2000000, 1000000, false, -1, 1},
      {1201, 43000000, 41000000, 1900000, 943750, false, 0, 1},
      {1402, 46000000, 42000000, 2300000, 1143750, false, 15, 1}}},
    // Figures whose share fits an int64 but not 16 bits (a system clock that barely moved).
    {"ShareBeyondSixteenBits",
     {{1000, 0, 0, 0, 0, false, -1, 1}, {1300, 1, 0, 400, 0, false, 0, 1}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Sampler, ::testing::ValuesIn(kSamplerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SamplerHistory, KeepsTheNewestHundred)
{
    headless::Reset();
    CpuUsageSampler cpu;
    cpu.history.assign(99, 0);   // as the configuration loader leaves it
    for (int i = 0; i < 5; ++i) {
        headless::System().tickCountMs = 1000 + 300 * static_cast<uint64_t>(i);
        cpu.Sample();
    }
    EXPECT_EQ(cpu.history.size(), 100u);
}

class Panel : public StartedGraphics {
protected:
    // Draw indices of the panel's parts; the graph's lines go in one draw.
    static constexpr size_t kFrameBar = 1, kFrameTicks = 6, kGraph = 12, kProcessorBar = 18, kCount = 23;

    // Line i of the processor graph.
    static Extent GraphLine(const std::vector<const headless::DrawRecord*>& draws, size_t i)
    {
        return OverlayExtent(Primitives({draws[kGraph]}), i, 1);
    }

    std::vector<const headless::DrawRecord*> Draw()
    {
        // As the frame does before the panel: the last panel's text left its own bindings.
        const GraphicsDevice& d = app->graphics.device;
        gfx::IASetVertexBuffer(d.context, 0, d.vertexBuffer, sizeof(ColorVertex), 0);
        BindShaderProgram(app->graphics.device, app->graphics.plainProgram);
        const size_t before = headless::Draws().size();
        DrawStatisticsPanel(app->graphics, app->cpu, app->timer, app->config, app->config.halfWidth, app->config.halfHeight);
        std::vector<const headless::DrawRecord*> draws;
        for (size_t i = before; i < headless::Draws().size(); ++i)
            draws.push_back(&headless::Draws()[i]);
        return draws;
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const auto& t : headless::Texts())
            texts.push_back(t.ascii());
        return texts;
    }
};

TEST_F(Panel, FirstFrameShowsMinusOnePercent)
{
    app->timer.framesInWindow = 12;
    app->timer.framesPerSecond = 59.5f;
    app->timer.maxFramesPerSecond = 61.25f;
    const auto draws = Draw();
    ASSERT_EQ(draws.size(), kCount);
    const Extent bar = OverlayExtent(*draws[kProcessorBar]);
    EXPECT_NEAR(bar.right - bar.left, 0.055, 1e-4);
    EXPECT_NEAR(bar.left, 400 - 260, 1e-4);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"FPS: 59.50 (12)", "Max: 61.25", "CPU usage: -1%",
                                                 "RAM usage: 0.61%", "Alloc.: 52.429 MB"}));
    const auto& texts = headless::Texts();
    const float positions[5][2] = {{540, 400}, {675, 400}, {540, 522}, {540, 536}, {540, 550}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(texts[i].x, positions[i][0]) << i;
        EXPECT_EQ(texts[i].y, positions[i][1]) << i;
    }
    // The history got a 0: a flat graph of 99 segments on its base line.
    EXPECT_EQ(app->cpu.history.size(), 100u);
    ASSERT_EQ(Primitives({draws[kGraph]}).size(), 99u);
    for (size_t i = 0; i < 99; ++i) {
        const Extent e = GraphLine(draws, i);
        EXPECT_NEAR(e.bottom, -(300 - 110), 1e-4);
        EXPECT_NEAR(e.left, 140 + 2.0 * i * 100 / 99, 1e-3);
    }
}

// The texts stand at fixed offsets from the configured size's corner, whatever 32-bit size the
// configuration holds (the offsets taken where they cannot overflow).
TEST_F(Panel, TextsStandAtTheirOffsetsForEveryConfiguredSize)
{
    const int32_t sizes[][2] = {{800, 600},          {0, 0},        {-1, -1},       {1, 259},
                                {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN + 259, INT32_MIN + 199},
                                {INT32_MAX, INT32_MIN}, {-2147483647, 65536}};
    for (const auto& size : sizes) {
        app->config.windowWidth = size[0];
        app->config.windowHeight = size[1];
        const size_t before = headless::Texts().size();
        Draw();
        ASSERT_EQ(headless::Texts().size(), before + 5);
        const int64_t W = size[0], H = size[1];
        const int64_t expected[5][2] = {{W - 260, H - 200}, {W - 125, H - 200}, {W - 260, H - 78},
                                        {W - 260, H - 64},  {W - 260, H - 50}};
        for (size_t i = 0; i < 5; ++i) {
            const auto& text = headless::Texts()[before + i];
            EXPECT_EQ(text.x, static_cast<float>(expected[i][0])) << size[0] << " x " << size[1] << ", text " << i;
            EXPECT_EQ(text.y, static_cast<float>(expected[i][1])) << size[0] << " x " << size[1] << ", text " << i;
        }
    }
}

// The frame-rate line reads as printf's "FPS: %.2f (%i)" of the figures of each frame, when the
// count or the rate or both change from one frame to the next, cut to the text buffer. A frame
// count is never negative (the bar's colour takes 255 minus it).
TEST_F(Panel, FrameRateLineIsPrintfsTextEveryFrame)
{
    const struct {
        float fps;
        int32_t count;
    } frames[] = {
        {59.5f, 12}, {59.5f, 13}, {59.5f, 13}, {60.125f, 13}, {0.0f, 0}, {-0.0f, 0}, {61.0f, 7},
        {61.0f, 2147483647}, {61.0f, 0}, {3.4e38f, 1234567890}, {3.4e38f, 5}, {1e-3f, 1},
    };
    for (const auto& f : frames) {
        app->timer.framesPerSecond = f.fps;
        app->timer.framesInWindow = f.count;
        const size_t before = headless::Texts().size();
        Draw();
        ASSERT_GT(headless::Texts().size(), before);
        char expected[64];
        std::snprintf(expected, sizeof expected, "FPS: %.2f (%i)", static_cast<double>(f.fps), f.count);
        EXPECT_EQ(headless::Texts()[before].ascii(), expected) << f.fps << " " << f.count;
    }
}

TEST_F(Panel, FrameBarColorAndLengthByFrameCount)
{
    const struct {
        int32_t n;
        headless::Rgba color;
        double length;   // after the cut to whole pixels
    } cases[] = {{0, {1, 0, 0, 1}, 0},
                 {255, {0, 1, 0, 1}, 199},
                 {256, {0, 254.0f / 255, 1.0f / 255, 1}, 200},
                 {600, {0, -90.0f / 255, 345.0f / 255, 1}, 200}};
    for (const auto& c : cases) {
        app->timer.framesInWindow = c.n;
        const auto draws = Draw();
        ASSERT_EQ(draws.size(), kCount);
        const headless::DrawRecord& bar = *draws[kFrameBar];
        EXPECT_EQ(bar.DrawnColors().front(), c.color) << c.n;
        const Extent e = OverlayExtent(bar);
        EXPECT_NEAR(e.right - e.left, c.length, 1e-3) << c.n;
        EXPECT_NEAR(e.bottom, 300 - 426, 1e-3);   // window rows 416 … 426, that is H − 184 … H − 174
        EXPECT_NEAR(e.top, 300 - 416, 1e-3);
    }
}

TEST_F(Panel, TicksMarkFrameCounts)
{
    const auto draws = Draw();
    const int marks[] = {10, 30, 60, 100, 200};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(OverlayExtent(*draws[kFrameTicks + i]).CentreX(), 140 + 0.7843 * marks[i], 1e-3);
}

TEST_F(Panel, GraphAndBarFollowTheMeasuredUsage)
{
    headless::System().tickCountMs = 5000;
    Draw();
    headless::System().tickCountMs = 5300;
    headless::System().systemKernel = 1000;
    headless::System().processKernel = 1030;   // 103 %
    const auto draws = Draw();
    EXPECT_EQ(Texts()[7], "CPU usage: 103%");
    const Extent bar = OverlayExtent(*draws[kProcessorBar]);
    EXPECT_NEAR(bar.right, 103 * 1.945 + 400 - 258, 1e-3);
    // The newest sample, recorded as 100, rises 50 pixels above the base line at the right end.
    const Extent last = GraphLine(draws, 98);
    EXPECT_NEAR(last.top, -(300 - 110) + 50, 1e-4);
    EXPECT_NEAR(last.right, 340, 1e-3);
}

TEST_F(Panel, MemoryFigures)
{
    const struct {
        uint32_t workingSet;
        uint64_t physical;
        bool readFails;
        const char* ram;
        const char* alloc;
    } cases[] = {
        {52428800, 8ull << 30, false, "RAM usage: 0.61%", "Alloc.: 52.429 MB"},
        {123460, 1000000, false, "RAM usage: 12.35%", "Alloc.: 0.123 MB"},
        {5000, 0, false, "RAM usage: inf%", "Alloc.: 0.005 MB"},
        {999, 1000000, true, "RAM usage: 0.00%", "Alloc.: 0.000 MB"},   // nothing read yet
    };
    for (const auto& c : cases) {
        app->cpu.workingSetBytes = 0;
        headless::System().workingSetBytes = c.workingSet;
        app->graphics.hardware.totalPhysicalMemory = c.physical;
        if (c.readFails)
            headless::FailOperation("ReadWorkingSetSize", -1, 0);
        const size_t before = headless::Texts().size();
        Draw();
        EXPECT_EQ(headless::Texts()[before + 3].ascii(), c.ram);
        EXPECT_EQ(headless::Texts()[before + 4].ascii(), c.alloc);
    }
}

TEST_F(Panel, EveryPanelDrawUsesWhitePerDraw)
{
    for (const auto* d : Draw())
        EXPECT_EQ(d->drawColor(), (headless::Rgba{1, 1, 1, 1}));
}

} // namespace
