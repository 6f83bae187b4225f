#pragma once
// The record of physics and gameplay: the world, the scene objects, the platforms' phase, the
// player's state and the camera. The operations on it are declared by the header of the source
// that holds them (Scene.h, Platforms.h, Player.h, Camera.h).
#include "game/Camera.h"
#include "game/PhysicsWorld.h"
#include "game/SceneObject.h"
#include <memory>
#include <vector>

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
