#pragma once
// The orbit camera: turned by mouse and right stick, zoomed by wheel and right-button drag,
// following its targets with a frame-rate independent lag.
#include "graphics/Matrix.h"
#include <cstdint>

struct GameConfig;
struct InputState;
struct Simulation;

struct SmoothedPoint {
    Vec3 current;
    Vec3 target;
    double stiffness = 1.0;   // in (0, 1]; 1 jumps to the target, just below 1 lags

    // The exponential follow step: with k the stiffness, moves 1 - (1 - k)^(dt / k) of the way.
    void Follow(double dt);
};

// The share of the way a point with this stiffness moves in dt seconds: 1 - (1 - k)^(dt / k).
float FollowFactor(double stiffness, double dt);

struct CameraRig {
    float distance = 1.2f;        // zoom, never below 0
    float pitch = 1.5707964f;     // polar angle from +y, kept within 0.1 … π − 0.1
    float yaw = 1.5707964f;       // azimuth in the x-z plane, not wrapped
    bool orbitMode = true;        // the focus target follows the orbit
    SmoothedPoint eye, focus;
    float moveYaw = 0.0f;         // the player moves along (cos, 0, sin) of it
};

// Turns, zooms and moves the camera after the followed object (taken modulo the scene size) and
// writes the view it computes; a degenerate frame keeps the last view.
void UpdateCamera(Simulation& simulation, const InputState& input, const GameConfig& config, int32_t followedIndex,
                  double dt, Mat4& view);
