#pragma once
// Whether the game runs, the physics debug view and the object the camera follows.
#include <cstdint>

struct InputTable;

constexpr int32_t kModePlaying = 18;

struct GameState {
    int32_t mode = 0;              // 0 until the main loop is entered, then 18
    bool debugView = false;        // F7
    int32_t followedIndex = 0;     // stepped without bound; the camera takes it modulo the scene size
};

void ToggleDebugView(GameState& game);
// Wraps as a 32-bit value, like the unsigned arithmetic the camera applies to it.
void StepFollowedObject(GameState& game, int step);

// Once per frame in every mode: Escape pressed this frame while playing posts the quit message.
void GameStateStep(const GameState& game, const InputTable& keys);
