#pragma once
// Every setting of config.ini plus the values derived from the window size.
#include "platform/Window.h"
#include <cstdint>
#include <deque>

class DebugConsole;

struct GameConfig {
    // [display]
    bool fullscreen = false;
    int32_t windowWidth = 800;
    int32_t windowHeight = 600;
    int32_t windowX = 0;
    int32_t windowY = 0;
    bool borderless = false;
    bool vsync = false;
    bool tripleBuffering = false;
    // [game]
    bool debug = false;
    // Cheats and Difficulty are read like every setting and change nothing in the game.
    bool cheats = true;
    uint8_t difficulty = 1;
    bool cameraWobble = true;
    // [controls]
    float mSensibility = 0.5f;
    float xSensibility = 0.5f;
    bool invertMouseXAxis = false;
    bool invertMouseYAxis = false;
    bool invertControllerXAxis = false;
    bool invertControllerYAxis = false;
    int32_t kForward = 0x57;   // W
    int32_t kBackward = 0x53;  // S
    int32_t kLeft = 0x41;      // A
    int32_t kRight = 0x44;     // D
    int32_t kSprint = 0xA0;    // left Shift
    int32_t kJump = 0x20;      // Space
    int32_t kAction = 0x45;    // E
    // derived
    WindowRect windowRect{0, 0, 800, 600};
    float aspectRatio = 800.0f / 600.0f;
    float halfWidth = 400.0f;
    float halfHeight = 300.0f;
};

// Reads .\config.ini once; every key falls back to its default. Also prefills the statistics
// panel's processor-usage history (oldest first, at most capacity samples) so its graph starts
// as a flat line; the history comes bare so that the configuration needs nothing of the panel.
void LoadConfiguration(GameConfig& config, DebugConsole& console, std::deque<uint16_t>& processorHistory,
                       uint8_t& processorHistoryCapacity);
