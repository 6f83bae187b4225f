// The same script on two fresh runs gives bit-identical poses, velocities and views.
#include "tests/support/HeadlessRun.h"
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<float> Trace()
{
    HeadlessRun run;
    headless::SetClock(16, 17);
    ControllerState stick;
    stick.thumbLX = -20000;
    stick.thumbRY = 12000;
    headless::At(40).KeyDown(0x57).Mouse(0, 35, -12);
    headless::At(70).KeyDown(0xA0).Mouse(0, -80, 20, 120);
    headless::At(90).KeyDown(0x20).Controller(0, stick).ControllerReport();
    headless::At(95).KeyUp(0x20);
    headless::At(140).KeyUp(0x57).KeyUp(0xA0).WindowKeyDown(0xBC);
    headless::At(200).WindowKeyDown(0x52);
    headless::At(230).Mouse(0x0010);
    headless::At(260).Mouse(0x0020);
    std::vector<float> trace;
    run.OnFrame([&](App& app, int) {
        for (const auto& object : app.simulation.sceneObjects) {
            const Mat4 m = object->worldMatrix();
            trace.insert(trace.end(), &m.m[0][0], &m.m[0][0] + 16);
            const btVector3 v = object->body->getLinearVelocity(), w = object->body->getAngularVelocity();
            trace.insert(trace.end(), {v.x(), v.y(), v.z(), w.x(), w.y(), w.z()});
        }
        const Mat4& view = app.graphics.viewMatrix;
        trace.insert(trace.end(), &view.m[0][0], &view.m[0][0] + 16);
        trace.push_back(app.simulation.camera.moveYaw);
    });
    run.Run(400);
    return trace;
}

TEST(Determinism, TwoRunsOfTheSameScriptGiveBitIdenticalPoses)
{
    const std::vector<float> first = Trace();
    const std::vector<float> second = Trace();
    ASSERT_EQ(first.size(), second.size());
    ASSERT_GT(first.size(), 400u * 8 * 22);
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); ++i)
        differing += std::memcmp(&first[i], &second[i], sizeof(float)) != 0;
    EXPECT_EQ(differing, 0u);
}

} // namespace
