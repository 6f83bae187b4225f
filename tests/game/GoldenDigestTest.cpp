// The whole scene over 12,000 scripted frames ends on one digest, the same constant in every build:
// natively, in the Windows build under Wine, under the sanitizers. A journal recorded by one build
// replays in another only while this holds; a C library's sinf or atan2f in the physics, a fused
// multiply-add, or another solver path moves it within a few thousand frames.
#include "shell/FrameDigest.h"
#include "tests/support/DefaultKeys.h"
#include "tests/support/HeadlessRun.h"
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

constexpr int kFrames = 12000;
constexpr uint64_t kGoldenDigest = 0x70bec1dc1ff599f9ull;

// A walk that keeps coming back to the middle: the cubes fall onto the turning platform, ride it,
// are pushed off its centre by the player, tumble off it, and fall again after each R.
void ScriptWalk()
{
    headless::SetClock(16, 17);
    uint32_t seed = 20270103;   // a walk that takes the physics through every path checked below
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const uint16_t moves[] = {kW, kW, kW, kA, kD, kS};
    int frame = 30;
    while (frame < kFrames - 200) {
        const uint16_t key = moves[next(6)];
        const bool sprint = next(3) == 0;
        const int hold = 20 + static_cast<int>(next(90));
        headless::FrameScript& start = headless::At(frame).KeyDown(key);
        if (sprint)
            start.KeyDown(kShift);
        // Turns of the camera steer the walk. One draw to a statement: the order in which a call's
        // arguments are evaluated is the compiler's, and would change the script.
        const int32_t turnX = static_cast<int32_t>(next(161)) - 80;
        const int32_t turnY = static_cast<int32_t>(next(21)) - 10;
        start.Mouse(0, turnX, turnY);
        if (next(4) == 0) {
            headless::At(frame + hold / 2).KeyDown(kSpace);
            headless::At(frame + hold / 2 + 3).KeyUp(kSpace);
        }
        headless::FrameScript& end = headless::At(frame + hold).KeyUp(key);
        if (sprint)
            end.KeyUp(kShift);
        frame += hold + 5 + static_cast<int>(next(20));
        // Back to the start now and then: the player next to the platform, the cubes up high.
        if (frame / 1500 != (frame - hold) / 1500)
            headless::At(frame++).WindowKeyDown(0x52);
    }
}

struct Seen {
    uint64_t digest = DigestStart();
    bool cubeRodeThePlatform = false;   // resting on plat1, turning with it
    bool cubeTumbled = false;           // turning about a horizontal axis
    bool playerPushedACube = false;     // a cube moving sideways with the player beside it
};

Seen RunScene()
{
    HeadlessRun run;
    ScriptWalk();
    Seen seen;
    run.OnFrame([&seen](App& app, int) {
        const FrameDigest d = DigestOf(app);
        seen.digest = DigestBytes(d.hashes.data(), sizeof(uint64_t) * d.count, seen.digest);
        const Simulation& sim = app.simulation;
        const btVector3 player = sim.playerObject->body->getCenterOfMassPosition();
        for (const auto& object : sim.sceneObjects) {
            if (std::string(object->name).rfind("cube", 0) != 0)
                continue;
            const btRigidBody& cube = *object->body;
            const btVector3 p = cube.getCenterOfMassPosition(), v = cube.getLinearVelocity();
            const btVector3 w = cube.getAngularVelocity();
            const bool onPlatform = p.x() * p.x() + p.z() * p.z() < 0.5f && p.y() > 0.9f && p.y() < 1.2f;
            if (onPlatform && std::fabs(w.y()) > 1.0f && std::fabs(v.y()) < 0.05f)
                seen.cubeRodeThePlatform = true;
            if (std::fabs(w.x()) > 1.0f || std::fabs(w.z()) > 1.0f)
                seen.cubeTumbled = true;
            const float sideways = v.x() * v.x() + v.z() * v.z();
            if (sideways > 0.25f && (p - player).length() < 0.9f && !onPlatform)
                seen.playerPushedACube = true;
        }
    });
    run.Run(kFrames);
    return seen;
}

TEST(GoldenDigest, TheSceneEndsOnTheSameDigestInEveryBuild)
{
    const Seen seen = RunScene();
    // The script must take the physics through the paths whose maths differed between builds.
    EXPECT_TRUE(seen.cubeRodeThePlatform);
    EXPECT_TRUE(seen.cubeTumbled);
    EXPECT_TRUE(seen.playerPushedACube);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%016" PRIx64, seen.digest);
    EXPECT_EQ(seen.digest, kGoldenDigest) << "digest of " << kFrames << " frames: " << hex;
}

} // namespace
