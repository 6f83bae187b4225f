// The player controller on the real main loop: walking, sprinting, jumping, being carried.
#include "game/Player.h"
#include "tests/support/DefaultKeys.h"
#include "tests/support/HeadlessRun.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Without camera lag the view looks along +z from the first frame: forward is +z, right is +x.
constexpr const char* kNoLag = "[game]\nCameraWobble=0\n";

btVector3 DrawnOrigin(const SceneObject& object)
{
    const Mat4 m = object.worldMatrix();
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

TEST(PlayerGround, NormalsUpToThirtySixDegreesFromUpAreGround)
{
    const auto tilted = [](double degrees) {
        const double r = degrees * 3.141592653589793 / 180.0;
        return btVector3(static_cast<float>(std::sin(r)), static_cast<float>(std::cos(r)), 0.0f);
    };
    // A normal of length 1 (to float precision) whose y is exactly the given cosine.
    const auto unit = [](float cosine) {
        return btVector3(static_cast<float>(std::sqrt(1.0 - static_cast<double>(cosine) * cosine)), cosine, 0.0f);
    };
    const struct {
        btVector3 normal;
        bool ground;
    } cases[] = {
        {{0, 1, 0}, true},     {{0, 3, 0}, true},   // length does not matter
        {tilted(35.9), true},  {tilted(37), false},
        // The limit itself: the float normal nearest 36° stands, one step of its cosine further does not.
        {tilted(36), true},    {unit(std::nextafter(tilted(36).y(), 0.0f)), false},
        {{1, 0, 0}, false},    {{0, 0, -1}, false}, // a wall's side
        {{0, -1, 0}, false},   {{0, 0, 0}, false},  // a ceiling; a degenerate normal
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsGroundNormal(c.normal), c.ground) << c.normal.x() << "," << c.normal.y() << "," << c.normal.z();
}

// Lands first (about 0.6 s), then the script; returns the player's velocity after `last`.
struct WalkCase {
    const char* what;
    std::function<void()> script;   // events from frame 60 on
    float vx, vz;
};

TEST(PlayerScenario, WalksSprintsAndNormalisesRelativeToTheView)
{
    const float diagonal = 2.2f / std::sqrt(2.0f);
    ControllerState halfForward;
    halfForward.thumbLY = 24576;   // 0.75 deflection: 0.5 after the dead zone
    ControllerState fullRightSprint;
    fullRightSprint.thumbLX = 32767;
    fullRightSprint.buttons = 0x2000;   // B/Circle
    const WalkCase cases[] = {
        {"nothing", [] {}, 0, 0},
        {"W", [] { headless::At(60).KeyDown(kW); }, 0, 2.2f},
        {"S", [] { headless::At(60).KeyDown(kS); }, 0, -2.2f},
        {"A", [] { headless::At(60).KeyDown(kA); }, -2.2f, 0},
        {"W+D", [] { headless::At(60).KeyDown(kW).KeyDown(kD); }, diagonal, diagonal},
        {"W+S", [] { headless::At(60).KeyDown(kW).KeyDown(kS); }, 0, 0},
        {"W+Shift", [] { headless::At(60).KeyDown(kW).KeyDown(kShift); }, 0, 4.4f},
        {"W+D+Shift", [] { headless::At(60).KeyDown(kW).KeyDown(kD).KeyDown(kShift); }, 2 * diagonal, 2 * diagonal},
        {"stick half", [&] { headless::At(60).Controller(0, halfForward).ControllerReport(); }, 0, 1.1f},
        {"stick + B", [&] { headless::At(60).Controller(0, fullRightSprint).ControllerReport(); }, 4.4f, 0},
        {"controller 1", [&] { headless::At(60).Controller(1, fullRightSprint).ControllerReport(); }, 0, 0},
        // Released in frame 79: that state still moves the player in frame 79.
        {"W released", [] { headless::At(60).KeyDown(kW); headless::At(79).KeyUp(kW); }, 0, 2.2f},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessRun run;
        run.Config(kNoLag);
        c.script();
        run.Run(79);
        const btVector3 v = run.app->simulation.playerObject->body->getLinearVelocity();
        EXPECT_FALSE(run.app->simulation.playerAirborne);
        EXPECT_NEAR(v.x(), c.vx, 2e-3);
        EXPECT_NEAR(v.z(), c.vz, 2e-3);
        EXPECT_NEAR(v.y(), 0.0f, 0.05f);
    }
}

// After the camera has turned to yaw ψ the view looks along f = (cos ψ, 0, sin ψ) and right is
// r = (sin ψ, 0, -cos ψ): W walks along f, D along r, and in the air they push that way.
TEST(PlayerScenario, MovesAlongTheViewWhereverTheCameraHasTurned)
{
    constexpr float kPi = 3.14159265f;
    const float yaws[] = {0.0f, 2.0f * kPi / 3.0f, kPi, -kPi / 4.0f};
    const struct {
        uint16_t key;
        float along, across;   // direction = along × f + across × r
    } keys[] = {{kW, 1, 0}, {kD, 0, 1}};
    for (float yaw : yaws)
        for (const auto& key : keys)
            for (bool airborne : {false, true}) {
                SCOPED_TRACE(testing::Message() << "yaw " << yaw << ", key " << std::hex << key.key << ", "
                                                << (airborne ? "in the air" : "on the ground"));
                const btVector3 f(std::cos(yaw), 0, std::sin(yaw)), r(std::sin(yaw), 0, -std::cos(yaw));
                const btVector3 direction = f * key.along + r * key.across;
                HeadlessRun run;
                run.Config(kNoLag);
                btVector3 start;
                run.OnFrame([&](App& app, int frame) {
                    if (frame == 1)
                        app.simulation.camera.yaw = yaw;
                    if (airborne && frame == 42) {   // landed at about frame 36; now high above the ground, still
                        const btVector3 p = DrawnOrigin(*app.simulation.playerObject);
                        app.simulation.playerObject->setWorldMatrix(Translate(p.x(), 4.0f, p.z()));
                        app.simulation.playerObject->body->setLinearVelocity(btVector3(0, 0, 0));
                    }
                    if (frame == 44)
                        start = app.simulation.playerObject->body->getLinearVelocity();
                });
                headless::At(44).KeyDown(key.key);
                run.Run(52);
                const Simulation& sim = run.app->simulation;
                EXPECT_NEAR(std::cos(sim.camera.moveYaw), std::cos(yaw), 1e-5);
                EXPECT_NEAR(std::sin(sim.camera.moveYaw), std::sin(yaw), 1e-5);
                EXPECT_EQ(sim.playerAirborne, airborne);
                const btVector3 v = sim.playerObject->body->getLinearVelocity();
                if (!airborne) {
                    EXPECT_NEAR(v.x(), 2.2f * direction.x(), 2e-3);
                    EXPECT_NEAR(v.z(), 2.2f * direction.z(), 2e-3);
                } else {
                    // 500 / 100 = 5 units per second squared along the direction, none across it.
                    const btVector3 gained = v - start;
                    const btVector3 horizontal(gained.x(), 0, gained.z());
                    EXPECT_GT(horizontal.length(), 5.0f * 0.1f);
                    EXPECT_NEAR(horizontal.dot(direction) / horizontal.length(), 1.0f, 1e-4);
                }
            }
}

// What the player stands on is the second body of a manifold whose normal points up at it: a
// cube under it is ground, a cube resting on its head is not.
TEST(PlayerScenario, ACubeUnderfootIsGroundACubeOnTheHeadIsNot)
{
    const auto supportOf = [](Simulation& sim, const btCollisionObject* only) {
        ContactManifoldMap lists;
        for (btPersistentManifold* m : sim.contacts.manifolds[sim.playerObject->body.get()])
            if (!only || m->getBody1() == only || m->getBody0() == only)
                lists[sim.playerObject->body.get()].push_back(m);
        return FindSupport(lists, *sim.playerObject->body);
    };
    {
        SCOPED_TRACE("on cube2, on the ground away from the others");
        HeadlessRun run;
        run.OnFrame([](App& app, int frame) {
            if (frame != 1)
                return;
            auto& objects = app.simulation.sceneObjects;
            objects[kCube2]->setWorldMatrix(Translate(1.1f, 0.331f, 1.1f));
            objects[kCube2]->body->setLinearVelocity(btVector3(0, 0, 0));
            objects[kPlayer]->setWorldMatrix(Translate(1.1f, 0.66f + 0.33f + 0.01f, 1.1f));
        });
        run.Run(60);
        Simulation& sim = run.app->simulation;
        EXPECT_FALSE(sim.playerAirborne);
        EXPECT_NEAR(DrawnOrigin(*sim.playerObject).y(), 0.66f + 0.33f, 0.02f);
        EXPECT_EQ(supportOf(sim, nullptr), sim.sceneObjects[kCube2]->body.get());
    }
    {
        SCOPED_TRACE("cube2 put on the head of the player standing on the ground");
        HeadlessRun run;
        run.OnFrame([](App& app, int frame) {
            if (frame != 45)   // landed at about frame 36
                return;
            const btVector3 p = DrawnOrigin(*app.simulation.playerObject);
            app.simulation.sceneObjects[kCube2]->setWorldMatrix(Translate(p.x(), p.y() + 0.33f + 0.33f + 0.001f, p.z()));
            app.simulation.sceneObjects[kCube2]->body->setLinearVelocity(btVector3(0, 0, 0));
        });
        run.Run(60);
        Simulation& sim = run.app->simulation;
        const btCollisionObject* cube = sim.sceneObjects[kCube2]->body.get();
        EXPECT_NEAR(DrawnOrigin(*sim.sceneObjects[kCube2]).y(), 0.66f + 0.33f, 0.02f);   // resting on the head
        bool touching = false;
        for (const btPersistentManifold* m : sim.contacts.manifolds[sim.playerObject->body.get()])
            touching |= m->getBody1() == cube && m->getNumContacts() > 0;
        ASSERT_TRUE(touching);
        EXPECT_EQ(supportOf(sim, cube), nullptr);
        EXPECT_EQ(supportOf(sim, nullptr), sim.sceneObjects[kGround]->body.get());
        EXPECT_FALSE(sim.playerAirborne);
    }
}

TEST(PlayerScenario, AJumpKeepsAThirdOfTheRunAndThenTheAirForcePushes)
{
    HeadlessRun run;
    run.Config(kNoLag);
    headless::SetClock(16, 16);
    headless::At(60).KeyDown(kW);
    headless::At(80).KeyDown(kSpace);
    headless::At(81).KeyUp(kSpace);
    std::vector<btVector3> velocity;
    std::vector<bool> airborne;
    run.OnFrame([&](App& app, int) {
        velocity.push_back(app.simulation.playerObject->body->getLinearVelocity());
        airborne.push_back(app.simulation.playerAirborne);
    });
    run.Run(83);
    // Frame 80 (seen at 81): 5.5 up, 0.3 × 2.2 forward, then this frame's gravity (3 or 4 ticks).
    EXPECT_NEAR(velocity[81].z(), 0.66f, 1e-4);
    EXPECT_NEAR(velocity[81].y(), 5.5f - kGravity * 3.84f * kInternalTick, kGravity * kInternalTick);
    EXPECT_FALSE(airborne[81]);   // it stood when it jumped
    // Frame 81 and on: airborne, W pushes with 500 / 100 = 5 units per second squared.
    EXPECT_TRUE(airborne[82]);
    EXPECT_NEAR(velocity[83].z() - velocity[81].z(), 5.0f * 0.032f, 5.0f * kInternalTick);
    EXPECT_NEAR(velocity[83].x(), 0.0f, 1e-5);
}

TEST(PlayerScenario, HoldingJumpJumpsAgainRightAfterLanding)
{
    HeadlessRun run;
    headless::At(60).KeyDown(kSpace);
    std::vector<float> upward;
    run.OnFrame([&](App& app, int) { upward.push_back(app.simulation.playerObject->body->getLinearVelocity().y()); });
    run.Run(200);
    // A jump at 5.5 under gravity 11 lasts one second: about 62 frames of 16 ms.
    std::vector<int> takeOffs;
    for (size_t f = 1; f < upward.size(); ++f)
        if (upward[f] > 5.0f && upward[f - 1] <= 5.0f)
            takeOffs.push_back(static_cast<int>(f));
    ASSERT_GE(takeOffs.size(), 2u);
    EXPECT_EQ(takeOffs[0], 61);
    EXPECT_NEAR(takeOffs[1] - takeOffs[0], 63, 2);
}

TEST(PlayerScenario, StandingOnPlat2ItIsCarriedAlongItsSlide)
{
    HeadlessRun run;
    std::vector<float> gap, plat2z;
    run.OnFrame([&](App& app, int frame) {
        auto& objects = app.simulation.sceneObjects;
        if (frame == 1) {
            // Onto plat2, just above its top (1.265): half height 0.33.
            const Vec3 p{3.3f, 1.1f + 0.165f + 0.33f + 0.005f, objects[kPlat2]->worldMatrix().m[3][2]};
            objects[kPlayer]->setWorldMatrix(Translate(p.x, p.y, p.z));
        }
        if (frame > 10) {
            gap.push_back(DrawnOrigin(*objects[kPlayer]).z() - DrawnOrigin(*objects[kPlat2]).z());
            plat2z.push_back(DrawnOrigin(*objects[kPlat2]).z());
        }
    });
    run.Run(140);   // past the far end (1 s) and back through the middle (2 s)
    EXPECT_GT(*std::max_element(plat2z.begin(), plat2z.end()), 1.09f);
    for (float g : gap)
        ASSERT_NEAR(g, gap.front(), 0.03f);
    EXPECT_NEAR(DrawnOrigin(*run.app->simulation.playerObject).x(), 3.3f, 0.01f);
    EXPECT_FALSE(run.app->simulation.playerAirborne);
}

TEST(PlayerScenario, StandingOnPlat1ItIsCarriedRoundAndTurnsWithIt)
{
    HeadlessRun run;
    run.OnFrame([&](App& app, int frame) {
        if (frame == 1)   // 0.3 from the axis, before any cube arrives
            app.simulation.sceneObjects[kPlayer]->setWorldMatrix(Translate(0.3f, 0.55f + 0.165f + 0.33f + 0.005f, 0.0f));
    });
    run.Run(50);
    const Simulation& sim = *&run.app->simulation;
    const float turned = static_cast<float>(sim.platformPhase);
    const Mat4 player = sim.playerObject->worldMatrix();
    const btVector3 p = DrawnOrigin(*sim.playerObject);
    const float radius = std::sqrt(p.x() * p.x() + p.z() * p.z());
    // Row-vector yaw: (0.3, 0, 0) turns to (0.3 cos a, 0, -0.3 sin a).
    const float angle = std::atan2(-p.z(), p.x());
    EXPECT_GT(turned, 1.0f);
    EXPECT_NEAR(radius, 0.3f, 0.03f);
    EXPECT_NEAR(angle, turned, 0.1f);
    // The box turned too: its x axis (row 0) points along the platform's.
    EXPECT_NEAR(std::atan2(-player.m[0][2], player.m[0][0]), turned, 0.1f);
    EXPECT_FALSE(sim.playerAirborne);
}

TEST(PlayerScenario, TouchingTheWallInTheAirIsNotStanding)
{
    HeadlessRun run;
    run.Config(kNoLag);
    int wallFrames = 0, standingAboveGround = 0;
    run.OnFrame([&](App& app, int frame) {
        Simulation& sim = app.simulation;
        if (frame == 1)   // against the wall's face (x = -2.97), high up
            sim.playerObject->setWorldMatrix(Translate(-3.3f + 0.33f + 0.165f + 0.002f, 3.0f, -1.1f));
        if (frame <= 2)
            return;
        const float height = DrawnOrigin(*sim.playerObject).y();
        const auto& lists = sim.contacts.manifolds[sim.playerObject->body.get()];
        for (const btPersistentManifold* m : lists)
            if (m->getBody1() == sim.sceneObjects[kWall1]->body.get() && m->getNumContacts() > 0 && height > 0.5f) {
                ++wallFrames;
                break;
            }
        if (height > 0.5f && !sim.playerAirborne)
            ++standingAboveGround;
    });
    headless::At(1).KeyDown(kA);   // pushes toward -x, into the wall
    run.Run(40);
    EXPECT_GT(wallFrames, 10);
    EXPECT_EQ(standingAboveGround, 0);
}

} // namespace
