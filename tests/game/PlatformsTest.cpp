// The moving platforms: their four-second cycle, the measured velocity of plat2 and dt = 0.
#include "game/Platforms.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/SimulationFixture.h"
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Radians the phase gains per second: four seconds make 2π, one full cycle. It is a double because
// the phase is compared to within 1e-12.
constexpr double kHalfPi = 1.5707963267948966;

TEST(Platforms, TurnAndSlideOnTheCycleAndRestartAtExactlyZero)
{
    HeadlessRun run;
    headless::SetClock(17, 17);   // 17 ms frames: 0.0267 rad per frame, 2π after 236 frames
    std::vector<double> phase;
    int checked = 0;
    // The callback sees the state before its own frame has been stepped, so frame n shows n
    // updates and phase[n - 1] holds the phase after n of them. Frame 0 has had no update and is
    // skipped.
    run.OnFrame([&](App& app, int frame) {
        if (frame == 0)
            return;
        const double t = app.simulation.platformPhase;
        phase.push_back(t);
        const float a = static_cast<float>(t);
        const Mat4 m1 = app.simulation.sceneObjects[kPlat1]->worldMatrix();
        const Mat4 m2 = app.simulation.sceneObjects[kPlat2]->worldMatrix();
        // Matrices use row vectors: row 0 is the turned x axis (cos a, 0, -sin a) and row 3 is the
        // position.
        EXPECT_NEAR(m1.m[0][0], std::cos(a), 1e-6);
        EXPECT_NEAR(m1.m[0][2], -std::sin(a), 1e-6);
        EXPECT_NEAR(m1.m[2][0], std::sin(a), 1e-6);
        EXPECT_EQ(m1.m[3][0], 0.0f);
        EXPECT_EQ(m1.m[3][1], 0.55f);
        EXPECT_EQ(m1.m[3][2], 0.0f);
        EXPECT_EQ(m2.m[0][0], 1.0f);
        EXPECT_EQ(m2.m[2][2], 1.0f);
        EXPECT_EQ(m2.m[3][0], 3.3f);
        EXPECT_EQ(m2.m[3][1], 1.1f);
        EXPECT_NEAR(m2.m[3][2], 1.1 * std::sin(t), 1e-6);
        ++checked;
    });
    run.Run(240);
    EXPECT_EQ(checked, 240);
    // 235 × 0.017 s is 3.995 s, still short of the cycle. One more frame makes 4.012 s, and the
    // extra 0.012 s is dropped, not carried over.
    EXPECT_NEAR(phase[234], 235 * 0.017 * kHalfPi, 1e-9);   // after 235 frames: just below 2π
    EXPECT_EQ(phase[235], 0.0);                              // the 236th reaches 2π and restarts
    EXPECT_NEAR(phase[236], 0.017 * kHalfPi, 1e-12);
}

class PlatformVelocity : public SimulationFixture {
protected:
    btVector3 Plat2Velocity() { return Object(kPlat2).body->getLinearVelocity(); }
};

TEST_F(PlatformVelocity, IsMeasuredFromTheDisplacementAlreadyOnTheFirstFrame)
{
    UpdatePlatforms(simulation, 0.016);
    // Measured from the start pose, not from the origin.
    EXPECT_NEAR(Plat2Velocity().z(), 1.1 * std::sin(0.016 * kHalfPi) / 0.016, 1e-4);
    EXPECT_EQ(Plat2Velocity().x(), 0.0f);
    EXPECT_EQ(Plat2Velocity().y(), 0.0f);
}

TEST_F(PlatformVelocity, IsFullSpeedThroughTheMiddleAndZeroAtTheEnds)
{
    // The slide is 1.1 sin(phase), so its velocity is 1.1 × π/2 × cos(phase): 1.728 at phase 0,
    // zero a quarter cycle later.
    const struct {
        double phase;
        float expectZ;
    } cases[] = {{0.0, 1.728f}, {kHalfPi, 0.0f}, {kHalfPi * 2, -1.728f}, {kHalfPi * 3, 0.0f}};
    for (const auto& c : cases) {
        // Two steps of 1 ms, centred on the phase.
        simulation.platformPhase = c.phase - 0.0015 * kHalfPi;
        // The first step only puts the platform at 0.5 ms before the phase, and its velocity
        // includes the jump from the old pose. The second step replaces that with the displacement
        // across the phase.
        UpdatePlatforms(simulation, 0.001);
        UpdatePlatforms(simulation, 0.001);
        EXPECT_NEAR(Plat2Velocity().z(), c.expectZ, 0.01) << c.phase;
    }
}

TEST_F(PlatformVelocity, AFrameOfZeroSecondsKeepsTheLastMeasuredVelocity)
{
    UpdatePlatforms(simulation, 0.016);
    const btVector3 measured = Plat2Velocity();
    UpdatePlatforms(simulation, 0.0);
    // Exact equality also rules out a division by the zero time step, since a NaN would compare
    // unequal.
    EXPECT_EQ(Plat2Velocity(), measured);
    UpdatePlatforms(simulation, 0.016);
    // The displacement runs from 0.016 s to 0.032 s, so the empty frame must have moved neither
    // the phase nor the pose it is measured from.
    EXPECT_NEAR(Plat2Velocity().z(), 1.1 * (std::sin(0.032 * kHalfPi) - std::sin(0.016 * kHalfPi)) / 0.016, 1e-4);
}

TEST(PlatformsScenario, TwoFramesInOneMillisecondPutNoNaNAnywhere)
{
    HeadlessRun run;
    headless::SetClockAt(100, 16 + 99 * 16);   // frame 100 reads the clock of frame 99
    headless::At(95).KeyDown(0x57);
    btVector3 plat2Before, plat2After;
    run.OnFrame([&](App& app, int frame) {
        // Frame 100 is the one with dt = 0. Its callback still sees the velocity from before, and
        // the callback of frame 101 sees what the empty step left behind.
        if (frame == 100)
            plat2Before = app.simulation.sceneObjects[kPlat2]->body->getLinearVelocity();
        if (frame == 101) {
            plat2After = app.simulation.sceneObjects[kPlat2]->body->getLinearVelocity();
            for (const auto& object : app.simulation.sceneObjects) {
                const Mat4 m = object->worldMatrix();
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        EXPECT_TRUE(std::isfinite(m.m[r][c])) << object->name;
                EXPECT_TRUE(std::isfinite(object->body->getLinearVelocity().length())) << object->name;
                EXPECT_TRUE(std::isfinite(object->body->getAngularVelocity().length())) << object->name;
            }
        }
    });
    run.Run(101);
    EXPECT_EQ(plat2Before, plat2After);
}

} // namespace
