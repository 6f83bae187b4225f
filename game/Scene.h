#pragma once
// The physics start-up stage: the world and the eight objects of the scene; reset and stepping.
#include "game/Simulation.h"
#include "graphics/Matrix.h"
#include "platform/Result.h"
#include <cstdint>
#include <memory>

class DebugConsole;
struct GameConfig;
struct InputState;

// The world with the given debug drawer and the eight objects; the camera starts out following
// the player.
Result InitPhysics(Simulation& simulation, std::unique_ptr<btIDebugDraw> debugDrawer, int32_t& followedIndex,
                   DebugConsole& console);
// Both add the body to the world and append the object to sceneObjects.
SceneObject& createDynamicObject(Simulation& simulation, const char* name, btCollisionShape& shape,
                                 std::unique_ptr<btDefaultMotionState> motionState, float mass);
SceneObject& createFixedObject(Simulation& simulation, const char* name, btCollisionShape& shape,
                               std::unique_ptr<btDefaultMotionState> motionState);
void StepPhysics(Simulation& simulation, float timeStep);   // stepSimulation(timeStep, kMaxSubSteps, kInternalTick)
// One playing frame of physics and gameplay in the main loop's order: platforms, player, the
// world's step, camera.
void UpdateSimulation(Simulation& simulation, const InputState& input, const GameConfig& config, int32_t followedIndex,
                      double dt, Mat4& view);
void ResetScene(Simulation& simulation);                    // R: every object back to its start
void EnterPlayingMode(Simulation& simulation);              // the camera's orbit mode is set on entering the loop
