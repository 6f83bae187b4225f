// The orbit camera on the real main loop: turning, zoom, pitch limits, re-centring, following.
#include "tests/support/HeadlessRun.h"
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#ifdef GLIMMERFEN_HAVE_MPFR
#include <mpfr.h>
#endif

namespace {

constexpr float kStart = 1.5707964f;
constexpr float kStickTurn = 2 * 0.048f * 0.99992877f;   // frames 2 and 3 at 0.5 × 6 × 0.016 s, full stick

ControllerState Stick(int16_t rx, int16_t ry)
{
    ControllerState state;
    state.thumbRX = rx;
    state.thumbRY = ry;
    return state;
}

TEST(SmoothedPoint, FollowsAtTheFrameRateIndependentRate)
{
    const struct {
        double stiffness, dt;
        float a;
    } cases[] = {
        {0.9999999, 1.0 / 60, 0.2356f}, {0.99999999, 1.0 / 60, 0.2644f}, {0.99999, 1.0 / 60, 0.1746f},
        {0.9999999, 1.0 / 30, 0.4157f},   // two frames at 60 in one: 1 - (1 - 0.2356)^2
        {1.0, 1.0 / 60, 1.0f}, {1.0, 0.0, 0.0f}, {0.9999999, 0.0, 0.0f},
    };
    for (const auto& c : cases) {
        SmoothedPoint point;
        point.current = {2, 0, 0};
        point.target = {3, 0, 0};
        point.stiffness = c.stiffness;
        point.Follow(c.dt);
        EXPECT_NEAR(point.current.x - 2.0f, c.a, 1e-4) << c.stiffness << " " << c.dt;
    }
}

struct TurnCase {
    const char* what;
    std::string controls;            // [controls] lines
    std::function<void()> script;    // events of frame 2, seen by the camera of frame 3
    float yaw, pitch, distance;
};

// The follow factor in double precision, rounded once: the bits MPFR gives for the four stiffnesses
// the camera uses (the power correctly rounded to double, then 1 minus it, then to single). A float
// power of float-rounded arguments misses most of these by several units in the last place, and
// the factor feeds the movement yaw, so the physics.
double FrameSeconds(int ms) { return ms / 1000.0; }

uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(SmoothedPoint, TheFollowFactorHasTheSameBitsInEveryBuild)
{
    const struct {
        double stiffness;
        int ms;
        uint32_t bits;
    } cases[] = {
    {0.9999999, 1, 0x3c82fb25}, {0.9999999, 2, 0x3d01ef15}, {0.9999999, 3, 0x3d4158d0},
    {0.9999999, 7, 0x3dda82a9}, {0.9999999, 16, 0x3e68c66d}, {0.9999999, 17, 0x3e756d09},
    {0.9999999, 33, 0x3ed3349a}, {0.9999999, 100, 0x3f4cebda},
    {0.99999999, 1, 0x3c958557}, {0.99999999, 2, 0x3d142805}, {0.99999999, 3, 0x3d5c366c},
    {0.99999999, 7, 0x3df7c30b}, {0.99999999, 16, 0x3e82b27e}, {0.99999999, 17, 0x3e89a823},
    {0.99999999, 33, 0x3ee936f3}, {0.99999999, 100, 0x3f576d3f},
    {0.99999, 1, 0x3c3b8c47}, {0.99999, 2, 0x3cba797b}, {0.99999, 3, 0x3d0b0e95},
    {0.99999, 7, 0x3d9e9343}, {0.99999, 16, 0x3e2c4685}, {0.99999, 17, 0x3e360672},
    {0.99999, 33, 0x3ea1d6ac}, {0.99999, 100, 0x3f2f0bf0},
    {1.0, 1, 0x3f800000}, {1.0, 17, 0x3f800000}, {1.0, 100, 0x3f800000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatBits(FollowFactor(c.stiffness, FrameSeconds(c.ms))), c.bits) << c.stiffness << " at " << c.ms << " ms";
}

#ifdef GLIMMERFEN_HAVE_MPFR
constexpr double kFollowStiffnesses[] = {0.9999999, 0.99999999, 0.99999, 1.0};

double PowerRoundedToDouble(double x, double y)
{
    mpfr_t a, b, r;
    mpfr_inits2(53, a, b, r, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(a, x, MPFR_RNDN);
    mpfr_set_d(b, y, MPFR_RNDN);
    mpfr_pow(r, a, b, MPFR_RNDN);
    const double result = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clears(a, b, r, static_cast<mpfr_ptr>(nullptr));
    return result;
}

TEST(SmoothedPoint, TheFollowFactorMatchesMpfrForEveryMillisecondUpToATenthOfASecond)
{
    int wrong = 0;
    std::string first;
    for (const double k : kFollowStiffnesses) {
        for (int ms = 1; ms <= 100; ++ms) {
            const double dt = FrameSeconds(ms);
            const float expected = static_cast<float>(1.0 - PowerRoundedToDouble(1.0 - k, dt / k));
            if (FloatBits(FollowFactor(k, dt)) == FloatBits(expected))
                continue;
            if (wrong++ == 0)
                first = std::to_string(ms) + " ms with stiffness 1 - " + std::to_string(1.0 - k);
        }
    }
    EXPECT_EQ(wrong, 0) << "of 400, first " << first;
}
#endif

TEST(CameraScenario, MouseStickAndWheelTurnAndZoomTheOrbit)
{
    const TurnCase cases[] = {
        {"mouse right", "", [] { headless::At(2).Mouse(0, 40, 0); }, kStart - 0.1f, kStart, 1.2f},
        {"mouse right, inverted", "InvertMouseXAxis=1\n", [] { headless::At(2).Mouse(0, 40, 0); }, kStart + 0.1f, kStart, 1.2f},
        {"mouse down", "", [] { headless::At(2).Mouse(0, 0, 40); }, kStart, kStart + 0.1f, 1.2f},
        {"mouse down, inverted", "InvertMouseYAxis=1\n", [] { headless::At(2).Mouse(0, 0, 40); }, kStart, kStart - 0.1f, 1.2f},
        {"sensitivity 1", "mSensibility=1\n", [] { headless::At(2).Mouse(0, 40, 0); }, kStart - 0.2f, kStart, 1.2f},
        {"pitch lower limit", "", [] { headless::At(2).Mouse(0, 0, -2000); }, kStart, 0.1f, 1.2f},
        {"pitch upper limit", "", [] { headless::At(2).Mouse(0, 0, 2000); }, kStart, 3.0415926f, 1.2f},
        {"wheel one notch in", "", [] { headless::At(2).Mouse(0, 0, 0, 120); }, kStart, kStart, 0.6f},
        {"wheel far in", "", [] { headless::At(2).Mouse(0, 0, 0, 1200); }, kStart, kStart, 0.0f},
        {"wheel one notch out", "", [] { headless::At(2).Mouse(0, 0, 0, -120); }, kStart, kStart, 1.8f},
        {"right-button drag", "", [] { headless::At(2).Mouse(0x0004, 40, 100); }, kStart, kStart, 1.7f},
        {"stick right", "", [] { headless::At(2).Controller(0, Stick(32767, 0)).ControllerReport(); },
         kStart - kStickTurn, kStart, 1.2f},
        {"stick right, inverted", "InvertControllerXAxis=1\n",
         [] { headless::At(2).Controller(0, Stick(32767, 0)).ControllerReport(); }, kStart + kStickTurn, kStart, 1.2f},
        {"stick right, mouse inverted", "InvertMouseXAxis=1\n",
         [] { headless::At(2).Controller(0, Stick(32767, 0)).ControllerReport(); }, kStart - kStickTurn, kStart, 1.2f},
        {"stick up", "", [] { headless::At(2).Controller(0, Stick(0, 32767)).ControllerReport(); },
         kStart, kStart - kStickTurn, 1.2f},
        {"stick up, inverted", "InvertControllerYAxis=1\n",
         [] { headless::At(2).Controller(0, Stick(0, 32767)).ControllerReport(); }, kStart, kStart + kStickTurn, 1.2f},
        {"stick while dragging", "",
         [] { headless::At(2).Mouse(0x0004).Controller(0, Stick(32767, 0)).ControllerReport(); }, kStart, kStart, 1.2f},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessRun run;
        run.Config("[game]\nCameraWobble=0\n[controls]\n" + c.controls);
        c.script();
        run.Run(3);
        const CameraRig& cam = run.app->simulation.camera;
        EXPECT_NEAR(cam.yaw, c.yaw, 2e-6);
        EXPECT_NEAR(cam.pitch, c.pitch, 2e-6);
        EXPECT_NEAR(cam.distance, c.distance, 2e-6);
        // Without lag the player walks where the orbit points: turning right turns the walk right.
        EXPECT_NEAR(cam.moveYaw, c.yaw, 2e-6);
    }
}

TEST(CameraScenario, TheViewPassesThroughTheFollowedObject)
{
    const struct {
        const char* what;
        int commas, periods;
        size_t followed;
    } cases[] = {
        {"start", 0, 0, kPlayer}, {"comma once", 1, 0, kGround}, {"comma twice", 2, 0, kCube3},
        {"period eight times", 0, 8, kPlayer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessRun run;
        run.Config("[game]\nCameraWobble=0\n");
        for (int i = 0; i < c.commas; ++i)
            headless::At(2).WindowKeyDown(0xBC);
        for (int i = 0; i < c.periods; ++i)
            headless::At(2).WindowKeyDown(0xBE);
        run.Run(3);
        const App& app = *run.app;
        const Mat4 object = app.simulation.sceneObjects[c.followed]->worldMatrix();
        const Vec4 inView = TransformPoint({object.m[3][0], object.m[3][1], object.m[3][2]}, app.graphics.viewMatrix);
        EXPECT_NEAR(inView.x, 0.0f, 1e-4);
        EXPECT_NEAR(inView.y, 0.0f, 1e-4);
        EXPECT_NEAR(inView.z, 1.1f * 1.2f * (1.2f * 1.2f + 1.0f), 1e-4);   // 3.2208 in front of the eye
    }
}

TEST(CameraScenario, HoldingTheMiddleButtonOrTheRightStickAimsAtThePlayerAfterItsFirstFrame)
{
    ControllerState stickIn;
    stickIn.buttons = 0x0080;   // Right Stick/R3
    const struct {
        const char* what;
        std::function<void()> press, release;   // in frames 4 and 8
    } cases[] = {
        {"middle button", [] { headless::At(4).Mouse(0x0010); }, [] { headless::At(8).Mouse(0x0020); }},
        {"controller 0's right stick", [&] { headless::At(4).Controller(0, stickIn).ControllerReport(); },
         [] { headless::At(8).Controller(0, ControllerState{}).ControllerReport(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessRun run;
        headless::At(1).WindowKeyDown(0xBC).Mouse(0, 0, 0, -240);   // follow the ground; zoom out to 2.4
        c.press();
        c.release();
        struct Seen {
            bool orbit;
            float distance;
            Vec3 focusTarget, player;
        };
        std::vector<Seen> seen;
        run.OnFrame([&](App& app, int) {
            const Mat4 p = app.simulation.playerObject->worldMatrix();
            seen.push_back({app.simulation.camera.orbitMode, app.simulation.camera.distance,
                            app.simulation.camera.focus.target, {p.m[3][0], p.m[3][1], p.m[3][2]}});
        });
        run.Run(10);
        const auto AtPlayer = [](const Seen& s) {
            return std::fabs(s.focusTarget.x - s.player.x) < 0.05f && std::fabs(s.focusTarget.z - s.player.z) < 0.05f;
        };
        EXPECT_FLOAT_EQ(seen[3].distance, 2.4f);
        EXPECT_TRUE(seen[5].orbit);            // frame 4: Pressed, nothing yet
        EXPECT_FALSE(AtPlayer(seen[5]));
        EXPECT_FALSE(seen[6].orbit);           // frame 5: Held
        EXPECT_EQ(seen[6].distance, 1.2f);
        EXPECT_TRUE(AtPlayer(seen[6]));
        EXPECT_TRUE(AtPlayer(seen[8]));
        EXPECT_TRUE(seen[9].orbit);            // frame 8 (Released) gives the orbit back...
        EXPECT_TRUE(AtPlayer(seen[9]));        // ...but the focus target rests one more update
        EXPECT_FALSE(AtPlayer(seen[10]));      // the ground again
    }
}

TEST(CameraScenario, AnEyeOnItsFocusPointKeepsTheLastViewAndDirection)
{
    HeadlessRun run;
    // The first frame takes 0 ms: neither point leaves the origin, so there is no direction.
    headless::SetClock(0, 16);
    Mat4 startView, firstView;
    float firstYaw = -1;
    run.OnFrame([&](App& app, int frame) {
        if (frame == 0)
            startView = app.graphics.viewMatrix;
        if (frame == 1) {
            firstView = app.graphics.viewMatrix;
            firstYaw = app.simulation.camera.moveYaw;
        }
    });
    run.Run(2);
    EXPECT_EQ(firstYaw, 0.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(firstView.m[r][c], startView.m[r][c]) << r << "," << c;
    // The next frames have a direction again.
    EXPECT_NEAR(run.app->simulation.camera.moveYaw, kStart, 0.1f);
    EXPECT_NE(run.app->graphics.viewMatrix.m[3][2], startView.m[3][2]);
}

TEST(CameraScenario, WithWobbleTheEyeLagsBehindItsTarget)
{
    HeadlessRun run;
    run.Run(0);   // one 16 ms frame from both points at the origin
    const CameraRig& cam = run.app->simulation.camera;
    const double a = 1.0 - std::pow(1.0 - 0.9999999, 0.016 / 0.9999999);
    EXPECT_NEAR(cam.eye.current.x, cam.eye.target.x * a, 1e-5);
    EXPECT_NEAR(cam.eye.current.z, cam.eye.target.z * a, 1e-5);
    EXPECT_GT(std::fabs(cam.eye.target.z - cam.eye.current.z), 0.5f);
}

} // namespace
