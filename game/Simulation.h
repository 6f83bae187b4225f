#pragma once
// Physics world, scene objects, platforms, player and camera.
#include "platform/Result.h"

struct App;

struct Simulation {
    bool orbitMode = true;   // placeholder until the camera rig lands
};

Result InitPhysics(App& app);                 // the physics start-up stage
void UpdatePlatforms(App& app, double dt);
void UpdatePlayer(App& app);
void StepPhysics(App& app, float timeStep);   // stepSimulation(timeStep, 10, 1/240)
void UpdateCamera(App& app, double dt);
void ResetScene(App& app);                    // R: every object back to its start
void EnterPlayingMode(App& app);              // the camera's orbit mode is set on entering the loop
