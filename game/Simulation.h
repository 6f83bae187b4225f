#pragma once
// Physics world, scene objects, platforms, player and camera.
#include "game/Camera.h"
#include "game/PhysicsWorld.h"
#include "game/SceneObject.h"
#include "platform/Result.h"
#include <memory>
#include <vector>

struct App;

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
    CameraRig camera;             // writes the graphics side's viewMatrix
};

Result InitPhysics(App& app);                 // the physics start-up stage
// Both add the body to the world and append the object to sceneObjects.
SceneObject& createDynamicObject(Simulation& simulation, const char* name, btCollisionShape& shape,
                                 std::unique_ptr<btDefaultMotionState> motionState, float mass);
SceneObject& createFixedObject(Simulation& simulation, const char* name, btCollisionShape& shape,
                               std::unique_ptr<btDefaultMotionState> motionState);
void UpdatePlatforms(App& app, double dt);
void UpdatePlayer(App& app);
void StepPhysics(App& app, float timeStep);   // stepSimulation(timeStep, 10, 1/240)
void UpdateCamera(App& app, double dt);
void ResetScene(App& app);                    // R: every object back to its start
void EnterPlayingMode(App& app);              // the camera's orbit mode is set on entering the loop
