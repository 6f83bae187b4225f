#pragma once
// Physics world, scene objects, platforms, player and camera.
#include "game/Camera.h"
#include "game/PhysicsWorld.h"
#include "game/SceneObject.h"
#include "platform/Result.h"
#include <memory>
#include <vector>

class DebugConsole;
struct GameConfig;
struct InputState;

// Fixed indices of sceneObjects.
enum SceneIndex : size_t { kGround, kPlayer, kWall1, kPlat1, kPlat2, kCube1, kCube2, kCube3, kSceneSize };

struct Simulation {
    // Members go in reverse order: the world, declared after the objects, takes their bodies out
    // of itself while the bodies still exist, and only then are the objects freed.
    std::vector<std::unique_ptr<SceneObject>> sceneObjects;   // creation order, see SceneIndex
    PhysicsWorld physics;
    SceneObject* playerObject = nullptr;
    ContactLists contacts;   // contacts.manifolds is the ContactManifoldMap, contacts.points the ContactPointMap

    double platformPhase = 0.0;   // radians, within 0 … 2π
    bool playerAirborne = false;  // no contact under the player qualified as ground; the renderer colours the player by it
    CameraRig camera;             // its view goes to the graphics side's viewMatrix
};

// The physics start-up stage: the world with the given debug drawer and the eight objects; the
// camera starts out following the player.
Result InitPhysics(Simulation& simulation, std::unique_ptr<btIDebugDraw> debugDrawer, int32_t& followedIndex,
                   DebugConsole& console);
// Both add the body to the world and append the object to sceneObjects.
SceneObject& createDynamicObject(Simulation& simulation, const char* name, btCollisionShape& shape,
                                 std::unique_ptr<btDefaultMotionState> motionState, float mass);
SceneObject& createFixedObject(Simulation& simulation, const char* name, btCollisionShape& shape,
                               std::unique_ptr<btDefaultMotionState> motionState);
void UpdatePlatforms(Simulation& simulation, double dt);
void UpdatePlayer(Simulation& simulation, const InputState& input);
void StepPhysics(Simulation& simulation, float timeStep);   // stepSimulation(timeStep, kMaxSubSteps, kInternalTick)
// Turns, zooms and moves the camera after the followed object (taken modulo the scene size) and
// writes the view it computes; a degenerate frame keeps the last view.
void UpdateCamera(Simulation& simulation, const InputState& input, const GameConfig& config, int32_t followedIndex,
                  double dt, Mat4& view);
// One playing frame of physics and gameplay in the main loop's order: platforms, player, the
// world's step, camera.
void UpdateSimulation(Simulation& simulation, const InputState& input, const GameConfig& config, int32_t followedIndex,
                      double dt, Mat4& view);
void ResetScene(Simulation& simulation);                    // R: every object back to its start
void EnterPlayingMode(Simulation& simulation);              // the camera's orbit mode is set on entering the loop
