// The physics start-up stage: the world and the eight objects of the scene; reset and stepping.
#include "game/Scene.h"
#include "game/Camera.h"
#include "game/Platforms.h"
#include "game/Player.h"
#include "shell/DebugConsole.h"

namespace {

// Both create functions end here. The object owns its motion state and body but only borrows the
// shape, which must outlive it. References returned earlier stay valid as sceneObjects grows,
// because the vector moves only the owning pointers.
SceneObject& AddObject(Simulation& simulation, const char* name, btCollisionShape& shape,
                       std::unique_ptr<btDefaultMotionState> motionState, float mass, const btVector3& inertia)
{
    auto object = std::make_unique<SceneObject>();
    object->world = simulation.physics.world.get();
    object->name = name;
    object->mass = mass;
    object->shape = &shape;
    object->motionState = std::move(motionState);
    object->localInertia = inertia;

    // The body reads its starting pose from this motion state, taken from the object because the
    // parameter is empty after the move.
    btRigidBody::btRigidBodyConstructionInfo info(mass, object->motionState.get(), &shape, inertia);
    // The library's defaults, written out so that another library build cannot change the scene.
    info.m_friction = 0.5f;
    info.m_rollingFriction = 0.0f;
    info.m_spinningFriction = 0.0f;
    info.m_restitution = 0.0f;
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    info.m_linearSleepingThreshold = 0.8f;
    info.m_angularSleepingThreshold = 1.0f;
    info.m_additionalDamping = false;
    info.m_additionalDampingFactor = 0.005f;
    info.m_additionalLinearDampingThresholdSqr = 0.01f;
    info.m_additionalAngularDampingThresholdSqr = 0.01f;
    info.m_additionalAngularDampingFactor = 0.01f;
    object->body = std::make_unique<btRigidBody>(info);
    object->world->addRigidBody(object->body.get());

    // Stored in the form setWorldMatrix accepts, so resetToStart can hand it straight back.
    object->startMatrix = object->worldMatrix();
    // Seeded with the start pose rather than zeros, so the first measured platform velocity is
    // a velocity and not the distance from the origin over one frame.
    object->motionState->getWorldTransform(object->previousTransform);
    // The append position is the object's SceneIndex, so creation order must follow that enum. The
    // local pointer is empty after this move.
    simulation.sceneObjects.push_back(std::move(object));
    return *simulation.sceneObjects.back();
}

std::unique_ptr<btDefaultMotionState> StartAt(float x, float y, float z)
{
    return std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), btVector3(x, y, z)));
}

btBoxShape& Box(PhysicsWorld& physics, float x, float y, float z)
{
    physics.shapes.push_back(std::make_unique<btBoxShape>(btVector3(x, y, z)));
    return static_cast<btBoxShape&>(*physics.shapes.back());
}

} // namespace

// The inertia comes from shape and mass: a cube of 10 with sides of 0.66 gets 10 / 12 * (0.66² +
// 0.66²) = 0.726 per axis. The mass must be above zero, since Bullet treats zero as immovable.
SceneObject& createDynamicObject(Simulation& simulation, const char* name, btCollisionShape& shape,
                                 std::unique_ptr<btDefaultMotionState> motionState, float mass)
{
    btVector3 inertia(0, 0, 0);
    shape.calculateLocalInertia(mass, inertia);
    return AddObject(simulation, name, shape, std::move(motionState), mass, inertia);
}

SceneObject& createFixedObject(Simulation& simulation, const char* name, btCollisionShape& shape,
                               std::unique_ptr<btDefaultMotionState> motionState)
{
    return AddObject(simulation, name, shape, std::move(motionState), 0.0f, btVector3(0, 0, 0));
}

Result InitPhysics(Simulation& sim, std::unique_ptr<btIDebugDraw> debugDrawer, int32_t& followedIndex,
                   DebugConsole& console)
{
    console.Write(u"Loading physics... ");
    PhysicsWorld& physics = sim.physics;
    // AddObject takes the world from physics, so this precedes the first object.
    physics.Create(std::move(debugDrawer), sim.contacts);

    // The plane lies 1 above its body's origin, and the body sits at y = -1, so the ground surface
    // is at y = 0.
    physics.shapes.push_back(std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 1.0f));
    btRigidBody& ground = *createFixedObject(sim, "ground", *physics.shapes.back(), StartAt(0, -1, 0)).body;
    ground.setRestitution(0.0f);
    ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);

    // Must stay ahead of the boxes: FindSupport expects the player to be the first body of its
    // manifolds.
    SceneObject& player = createDynamicObject(sim, "player", Box(physics, 0.165f, 0.33f, 0.165f),
                                              StartAt(1.1f, 2.2f, -1.1f), 100.0f);
    // Bullet multiplies the two frictions of a contact, so zero here removes friction from
    // whatever the player touches; UpdatePlayer carries it along instead.
    player.body->setFriction(0.0f);
    player.body->setRestitution(0.0f);
    // UpdatePlayer sets velocities without waking the body, and a sleeping one would not move.
    player.body->setActivationState(DISABLE_DEACTIVATION);
    player.body->setAngularFactor(btVector3(0, 1, 0));
    sim.playerObject = &player;
    // Two objects exist by now, so this gives 1, which is kPlayer.
    followedIndex = static_cast<int32_t>(sim.sceneObjects.size() - 1);

    btRigidBody& wall = *createFixedObject(sim, "wall1", Box(physics, 0.33f, 2.2f, 5.5f), StartAt(-3.3f, 1.1f, -1.1f)).body;
    wall.setRestitution(0.0f);
    wall.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    wall.setCcdMotionThreshold(0.15f);
    wall.setCcdSweptSphereRadius(0.03f);

    // These are the poses UpdatePlatforms computes at phase 0; change both together, or the
    // platforms jump on the first frame.
    const struct {
        const char* name;
        float x, y, z;
    } platforms[] = {{"plat1", 0.0f, 0.55f, 0.0f}, {"plat2", 3.3f, 1.1f, 0.0f}};
    for (const auto& p : platforms) {
        btRigidBody& body = *createFixedObject(sim, p.name, Box(physics, 0.495f, 0.165f, 0.495f), StartAt(p.x, p.y, p.z)).body;
        // Zero mass made the body static; this replaces that flag, as UpdatePlatforms moves it.
        body.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setActivationState(DISABLE_DEACTIVATION);
    }

    btBoxShape& cube = Box(physics, 0.33f, 0.33f, 0.33f);
    const struct {
        const char* name;
        float height;
    } cubes[] = {{"cube1", 88.0f}, {"cube2", 6.6f}, {"cube3", 44.0f}};
    for (const auto& c : cubes)
        createDynamicObject(sim, c.name, cube, StartAt(0.0f, c.height, 0.0f), 10.0f).body->setRestitution(0.0f);

    console.Write(u"done\n");
    return 0;
}

// Bullet runs whole ticks and carries the remainder over to the next call; time beyond
// kMaxSubSteps ticks is lost.
void StepPhysics(Simulation& simulation, float timeStep)
{
    simulation.physics.world->stepSimulation(timeStep, kMaxSubSteps, kInternalTick);
}

void UpdateSimulation(Simulation& simulation, const InputState& input, const GameConfig& config, int32_t followedIndex,
                      double dt, Mat4& view)
{
    // Platforms go first so that UpdatePlayer reads the velocity just measured for plat2; the
    // player's own velocity or push must be set before the step that uses it.
    UpdatePlatforms(simulation, dt);
    UpdatePlayer(simulation, input);
    StepPhysics(simulation, static_cast<float>(dt));
    UpdateCamera(simulation, input, config, followedIndex, dt, view);
}

// platformPhase and previousTransform are left as they are, so the next UpdatePlatforms puts the
// platforms back into their running cycle.
void ResetScene(Simulation& simulation)
{
    for (auto& object : simulation.sceneObjects)
        object->resetToStart();
}

void EnterPlayingMode(Simulation& simulation) { simulation.camera.orbitMode = true; }
