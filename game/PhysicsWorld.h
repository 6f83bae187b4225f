#pragma once
// The dynamics world and the contact lists of its last tick.
#include <btBulletDynamicsCommon.h>
#include <memory>
#include <unordered_map>
#include <vector>

// Lists keyed by the identity of a collision object (the body's address), rebuilt after every
// internal tick. They point into the library's manifolds and stay valid until the next step.
// A lookup of an object without contacts yields an empty list.
using ContactManifoldMap = std::unordered_map<const btCollisionObject*, std::vector<btPersistentManifold*>>;
using ContactPointMap = std::unordered_map<const btCollisionObject*, std::vector<btManifoldPoint*>>;

// The world's fixed settings. Each frame's step runs whole internal ticks of kInternalTick and
// carries the rest of its time to the next frame; a frame longer than kMaxSubSteps ticks drops
// the excess. The tests predict falls and tick counts from the same values.
constexpr float kGravity = 11.0f;               // units/s², straight down
constexpr float kInternalTick = 1.0f / 240.0f;  // seconds
constexpr int kMaxSubSteps = 10;

struct ContactLists {
    ContactManifoldMap manifolds;
    ContactPointMap points;
};

struct PhysicsWorld {
    // Declared in creation order, so the world goes first and the parts it uses after it.
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btIDebugDraw> debugDrawer;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;

    PhysicsWorld() = default;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    // Takes every body out of the world before the world goes, while the bodies still exist.
    ~PhysicsWorld();

    // Configuration, dispatcher, broadphase, solver, the drawer (debug mode 1), then the world
    // with kGravity downward and the contact collection after every tick into contacts.
    void Create(std::unique_ptr<btIDebugDraw> drawer, ContactLists& contacts);
};

// The internal-tick callback: empties both maps, then walks the dispatcher's manifolds in order
// and files each manifold and its points under both of its bodies.
void CollectContacts(btDynamicsWorld* world, btScalar timeStep);
