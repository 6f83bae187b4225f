// The physics scene: construction and reset on the real main loop; matrices, stepping and contact
// lists on the scene alone.
#include "tests/support/HeadlessRun.h"
#include "tests/support/SimulationFixture.h"
#include <LinearMath/btPoolAllocator.h>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

btVector3 Origin(const SceneObject& object)
{
    const Vec3 p = object.position();
    return {p.x, p.y, p.z};
}

const std::vector<btManifoldPoint*>* PointsOf(const Simulation& simulation, size_t index)
{
    const auto& points = simulation.contacts.points;
    auto it = points.find(simulation.sceneObjects[index]->body.get());
    return it == points.end() ? nullptr : &it->second;
}

using PhysicsSceneAlone = SimulationFixture;

TEST(PhysicsScene, StartUpBuildsTheEightObjectsOfTheTable)
{
    HeadlessRun run;
    run.Config("[game]\nDebug=1\n");
    run.Run(0);
    App& app = *run.app;
    Simulation& sim = app.simulation;
    using CO = btCollisionObject;
    const struct {
        const char* name;
        float mass;
        int flags;
        int activation;
        float friction;
        btVector3 start;
        btVector3 halfExtents;   // zero for the plane
    } table[] = {
        {"ground", 0, CO::CF_STATIC_OBJECT, ISLAND_SLEEPING, 0.5f, {0, -1, 0}, {0, 0, 0}},
        {"player", 100, 0, DISABLE_DEACTIVATION, 0.0f, {1.1f, 2.2f, -1.1f}, {0.165f, 0.33f, 0.165f}},
        {"wall1", 0, CO::CF_STATIC_OBJECT, ISLAND_SLEEPING, 0.5f, {-3.3f, 1.1f, -1.1f}, {0.33f, 2.2f, 5.5f}},
        {"plat1", 0, CO::CF_KINEMATIC_OBJECT, DISABLE_DEACTIVATION, 0.5f, {0, 0.55f, 0}, {0.495f, 0.165f, 0.495f}},
        {"plat2", 0, CO::CF_KINEMATIC_OBJECT, DISABLE_DEACTIVATION, 0.5f, {3.3f, 1.1f, 0}, {0.495f, 0.165f, 0.495f}},
        {"cube1", 10, 0, ACTIVE_TAG, 0.5f, {0, 88, 0}, {0.33f, 0.33f, 0.33f}},
        {"cube2", 10, 0, ACTIVE_TAG, 0.5f, {0, 6.6f, 0}, {0.33f, 0.33f, 0.33f}},
        {"cube3", 10, 0, ACTIVE_TAG, 0.5f, {0, 44, 0}, {0.33f, 0.33f, 0.33f}},
    };
    ASSERT_EQ(sim.sceneObjects.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const SceneObject& object = *sim.sceneObjects[i];
        const btRigidBody& body = *object.body;
        SCOPED_TRACE(table[i].name);
        EXPECT_STREQ(object.name, table[i].name);
        EXPECT_EQ(object.mass, table[i].mass);
        EXPECT_EQ(body.getInvMass(), table[i].mass > 0 ? 1.0f / table[i].mass : 0.0f);
        EXPECT_EQ(body.getCollisionFlags(), table[i].flags);
        EXPECT_EQ(body.getActivationState(), table[i].activation);
        EXPECT_EQ(body.getFriction(), table[i].friction);
        EXPECT_EQ(body.getRestitution(), 0.0f);
        EXPECT_EQ(body.getLinearDamping(), 0.0f);
        EXPECT_EQ(object.startMatrix.m[3][0], table[i].start.x());
        EXPECT_EQ(object.startMatrix.m[3][1], table[i].start.y());
        EXPECT_EQ(object.startMatrix.m[3][2], table[i].start.z());
        if (auto* box = dynamic_cast<const btBoxShape*>(object.shape)) {
            const btVector3 half = box->getHalfExtentsWithMargin();
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_FLOAT_EQ(half[axis], table[i].halfExtents[axis]);
        } else {
            auto* plane = dynamic_cast<const btStaticPlaneShape*>(object.shape);
            ASSERT_NE(plane, nullptr);
            EXPECT_EQ(plane->getPlaneNormal(), btVector3(0, 1, 0));
            EXPECT_EQ(plane->getPlaneConstant(), 1.0f);
        }
    }
    EXPECT_EQ(sim.sceneObjects[kCube1]->shape, sim.sceneObjects[kCube3]->shape);
    EXPECT_NE(sim.sceneObjects[kPlat1]->shape, sim.sceneObjects[kPlat2]->shape);
    EXPECT_EQ(sim.sceneObjects[kPlayer]->body->getAngularFactor(), btVector3(0, 1, 0));
    EXPECT_EQ(sim.sceneObjects[kWall1]->body->getCcdMotionThreshold(), 0.15f);
    EXPECT_EQ(sim.sceneObjects[kWall1]->body->getCcdSweptSphereRadius(), 0.03f);
    EXPECT_EQ(sim.physics.world->getGravity(), btVector3(0, -11, 0));
    // Bullet's own default pools: 4096 contact manifolds, 4096 collision algorithms.
    EXPECT_EQ(sim.physics.configuration->getPersistentManifoldPool()->getMaxCount(), 4096);
    EXPECT_EQ(sim.physics.configuration->getCollisionAlgorithmPool()->getMaxCount(), 4096);
    ASSERT_NE(sim.physics.world->getDebugDrawer(), nullptr);
    EXPECT_EQ(sim.physics.world->getDebugDrawer()->getDebugMode(), 1);
    EXPECT_EQ(sim.playerObject, sim.sceneObjects[kPlayer].get());
    EXPECT_EQ(app.game.followedIndex, 1);
    EXPECT_NE(headless::ConsoleText().find(u"Loading physics... done\nEntering main loop"), std::u16string::npos);
}

TEST_F(PhysicsSceneAlone, WorldMatrixMapsRowVectorsLikeTheBodyTransform)
{
    SceneObject& object = Object(kCube2);
    Mat4 m = RotationY(0.7f) * RotationX(-0.4f) * Translate(1.5f, 2.5f, -3.0f);
    m.m[0][3] = 9.0f;   // the fourth column is ignored
    object.setWorldMatrix(m);
    const btTransform& pose = object.body->getWorldTransform();
    for (const btVector3 p : {btVector3(1, 0, 0), btVector3(0.3f, -2, 5)}) {
        const Vec4 viaMatrix = TransformPoint({p.x(), p.y(), p.z()}, object.worldMatrix());
        const btVector3 viaBody = pose * p;
        EXPECT_NEAR(viaMatrix.x, viaBody.x(), 1e-5);
        EXPECT_NEAR(viaMatrix.y, viaBody.y(), 1e-5);
        EXPECT_NEAR(viaMatrix.z, viaBody.z(), 1e-5);
    }
    const Mat4 back = object.worldMatrix();
    m.m[0][3] = 0.0f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(back.m[r][c], m.m[r][c]) << r << "," << c;
}

TEST_F(PhysicsSceneAlone, CubesFallAndComeToRestCube2First)
{
    std::vector<int> landed(8, -1);
    std::vector<btVector3> at9s;
    for (int frame = 0; frame <= 10 * 60; ++frame) {   // frame: 16 ms frames run so far
        for (size_t i = kCube1; i <= kCube3; ++i) {
            const auto* points = PointsOf(simulation, i);
            if (landed[i] < 0 && points && !points->empty())
                landed[i] = frame;
        }
        if (frame == 9 * 60)
            for (size_t i = kCube1; i <= kCube3; ++i)
                at9s.push_back(Origin(Object(i)));
        Step(0.016);
    }
    ASSERT_GT(landed[kCube2], 0);
    EXPECT_LT(landed[kCube2], landed[kCube3]);
    EXPECT_LT(landed[kCube3], landed[kCube1]);
    // From 6.6 onto plat1's top (0.715): about one second.
    EXPECT_NEAR(landed[kCube2] * 0.016, 1.0, 0.1);
    for (size_t i = kCube1; i <= kCube3; ++i) {
        const SceneObject& cube = Object(i);
        SCOPED_TRACE(cube.name);
        EXPECT_LT(std::fabs(cube.body->getLinearVelocity().y()), 0.05f);
        EXPECT_LT(Origin(cube).y(), 2.0f);
        EXPECT_NEAR(Origin(cube).y(), at9s[i - kCube1].y(), 0.01f);
    }
}

TEST_F(PhysicsSceneAlone, EachFrameRunsItsShareOfFixedTicksAndAtMostTen)
{
    // Frame durations 16 ms, 0, 1 ms, 5 s, 3 ms, 16 ms: ticks 3, 0, 1, 10 (of 1200), 0, 4.
    const double frameTime[] = {0.016, 0.0, 0.001, 5.0, 0.003, 0.016};
    const int ticksSoFar[] = {3, 3, 4, 14, 14};
    std::vector<float> fallSpeed;
    double phaseAfterLongFrame = -1;
    for (int f = 0; f < 6; ++f) {
        Step(frameTime[f]);
        if (f < 5)   // cube1 falls freely for four seconds
            fallSpeed.push_back(Object(kCube1).body->getLinearVelocity().y());
        if (f == 3)
            phaseAfterLongFrame = simulation.platformPhase;
    }
    for (int f = 0; f < 5; ++f)
        EXPECT_NEAR(fallSpeed[f], -kGravity * kInternalTick * ticksSoFar[f], 1e-4) << "after frame " << f;
    EXPECT_EQ(phaseAfterLongFrame, 0.0);   // the 5 s frame wrapped the cycle once, overshoot dropped
    for (const auto& object : simulation.sceneObjects) {
        EXPECT_TRUE(std::isfinite(object->body->getLinearVelocity().length())) << object->name;
        EXPECT_TRUE(std::isfinite(Origin(*object).length())) << object->name;
    }
}

TEST_F(PhysicsSceneAlone, AFrameWithoutATickKeepsTheContactLists)
{
    for (int frame = 0; frame < 150; ++frame)
        Step(0.016);
    const std::vector<btManifoldPoint*> before = *PointsOf(simulation, kPlayer);
    Step(0.0);
    const std::vector<btManifoldPoint*> after = *PointsOf(simulation, kPlayer);
    const auto* cube1 = PointsOf(simulation, kCube1);   // still in the air
    const bool cube1Touching = cube1 && !cube1->empty();
    EXPECT_FALSE(before.empty());   // the player stands on the ground
    EXPECT_EQ(before, after);
    EXPECT_FALSE(cube1Touching);
}

// The lists hold what the tick just computed: in every frame of the player's fall and landing
// they are exactly the dispatcher's manifolds with the player and their current points, so the
// frame that lands already sees the ground. Frames of 5 ms run one tick each (now and then two),
// so lists gathered before a tick would show the previous tick's points.
TEST(PhysicsScene, ContactListsAreThoseOfTheTickJustRun)
{
    HeadlessRun run;
    headless::SetClock(5, 5);
    int landed = -1, mismatches = 0;
    run.OnFrame([&](App& app, int frame) {
        Simulation& sim = app.simulation;
        const btCollisionObject* player = sim.playerObject->body.get();
        btDispatcher& dispatcher = *sim.physics.world->getDispatcher();
        std::vector<btPersistentManifold*> manifolds;
        std::vector<btManifoldPoint*> points;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getBody0() != player && m->getBody1() != player)
                continue;
            manifolds.push_back(m);
            for (int j = 0; j < m->getNumContacts(); ++j)
                points.push_back(&m->getContactPoint(j));
        }
        mismatches += sim.contacts.manifolds[player] != manifolds || sim.contacts.points[player] != points;
        if (landed < 0 && !points.empty())
            landed = frame;
    });
    run.Run(160);
    EXPECT_GT(landed, 100);   // a fall of 1.87 under gravity 11: about 0.58 s
    EXPECT_EQ(mismatches, 0);
}

TEST(PhysicsScene, ResetPutsEveryObjectBackAndWakesASleepingCube)
{
    HeadlessRun run;
    headless::At(600).WindowKeyDown(0x52);   // R
    int cube1StateBefore = -1;
    run.OnFrame([&](App& app, int frame) {
        if (frame == 600)
            cube1StateBefore = app.simulation.sceneObjects[kCube1]->body->getActivationState();
    });
    run.Run(600);
    EXPECT_EQ(cube1StateBefore, ISLAND_SLEEPING);
    // One 16 ms frame (three or four ticks) has run since the reset.
    const auto& objects = run.app->simulation.sceneObjects;
    EXPECT_EQ(objects[kCube1]->body->getActivationState(), ACTIVE_TAG);
    for (size_t i : {kPlayer, kCube1, kCube2, kCube3}) {
        SCOPED_TRACE(objects[i]->name);
        const Mat4& start = objects[i]->startMatrix;
        const btVector3 p = Origin(*objects[i]);
        EXPECT_EQ(p.x(), start.m[3][0]);
        EXPECT_EQ(p.z(), start.m[3][2]);
        EXPECT_NEAR(p.y(), start.m[3][1], 0.02f);
        EXPECT_NEAR(objects[i]->body->getLinearVelocity().y(), -kGravity * 4 * kInternalTick, 0.05f);
        EXPECT_EQ(objects[i]->body->getAngularVelocity(), btVector3(0, 0, 0));
    }
    // The platforms went back too, and the platform update of the same frame put them on their cycle.
    const double t = run.app->simulation.platformPhase;
    EXPECT_NEAR(Origin(*objects[kPlat2]).z(), 1.1 * std::sin(t), 1e-6);
    EXPECT_NEAR(objects[kPlat1]->worldMatrix().m[0][0], std::cos(t), 1e-6);
}

} // namespace
