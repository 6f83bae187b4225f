#include "shell/FrameTimer.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

TEST(FrameTimer, DeltaTimeIsWholeMillisecondsInSeconds)
{
    FrameTimer timer;
    timer.Tick(16);
    EXPECT_DOUBLE_EQ(timer.deltaTime, 0.016);
    timer.Tick(16);   // two ticks in one millisecond
    EXPECT_DOUBLE_EQ(timer.deltaTime, 0.0);
    timer.Tick(49);
    EXPECT_DOUBLE_EQ(timer.deltaTime, 0.033);
}

TEST(FrameTimer, RateTakesOffThePartAfterTheWindowEnd)
{
    // 62 ticks inside the first second, then the 63rd 16 ms after the one before and
    // 8 ms past the end of the window.
    FrameTimer timer;
    for (int i = 0; i < 61; ++i)
        timer.Tick(16 + i * 15);   // 16 ... 916
    timer.Tick(992);
    EXPECT_EQ(timer.framesInWindow, 62);
    timer.Tick(1008);
    EXPECT_FLOAT_EQ(timer.framesPerSecond, 62.5f);
    EXPECT_EQ(timer.framesInWindow, 0);
    EXPECT_DOUBLE_EQ(timer.windowStart, 1000.0);
    EXPECT_FLOAT_EQ(timer.maxFramesPerSecond, 62.5f);
}

TEST(FrameTimer, LongStartUpClosesWindowsToCatchUp)
{
    FrameTimer timer;
    timer.Tick(2300);
    EXPECT_DOUBLE_EQ(timer.deltaTime, 2.3);
    EXPECT_NEAR(timer.framesPerSecond, 1.0 - 1300.0 / 2300.0, 1e-6);
    EXPECT_NEAR(timer.maxFramesPerSecond, 0.43, 0.005);
    EXPECT_DOUBLE_EQ(timer.windowStart, 1000.0);
    timer.Tick(2316);   // the window that ended at 2000 closes as well
    EXPECT_DOUBLE_EQ(timer.windowStart, 2000.0);
    EXPECT_EQ(timer.framesInWindow, 0);
    // No frame ended in that window; 1 frame less the 19.75 frames' worth past its end would
    // read -18.75 on the panel.
    EXPECT_EQ(timer.framesPerSecond, 0.0f);
}

TEST(FrameTimer, CatchingUpWithinOneMillisecondKeepsAFiniteRate)
{
    FrameTimer timer;
    timer.Tick(3500);
    const float rate = timer.framesPerSecond;
    timer.Tick(3500);   // closes the window ending at 2000 with no elapsed time
    EXPECT_TRUE(std::isfinite(timer.framesPerSecond));
    EXPECT_EQ(timer.framesPerSecond, rate);
    EXPECT_DOUBLE_EQ(timer.windowStart, 2000.0);
}

TEST(FrameTimer, SteadyRates)
{
    const struct {
        int offset;
        float rate;
    } cases[] = {{0, 100.0f}, {5, 99.5f}};
    for (const auto& c : cases) {
        FrameTimer timer;
        int closes = 0;
        for (int t = 10 + c.offset; t <= 5000 + c.offset; t += 10) {
            timer.Tick(t);
            if (timer.framesInWindow == 0) {
                ++closes;
                if (closes >= 2) {   // from the second window on the counts are steady
                    EXPECT_FLOAT_EQ(timer.framesPerSecond, c.rate) << "at " << t;
                }
            } else if (closes >= 1) {
                EXPECT_LE(timer.framesInWindow, 99);
            }
        }
        EXPECT_EQ(closes, 5);
    }
}

} // namespace
