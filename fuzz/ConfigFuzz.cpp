// config.ini as any bytes (UTF-8 or UTF-16, with or without a byte-order mark, huge lines,
// binary) through the INI reader and the configuration loader. Then the values go where the
// program uses them: the starting graphics' matrices, three frames of camera and player with
// mouse, wheel and stick motion, and the physics steps between them. Nothing may come out NaN or
// infinite.
#include "FuzzCheck.h"
#include "game/Scene.h"
#include "game/Simulation.h"
#include "graphics/Buffers.h"
#include "graphics/GraphicsState.h"
#include "input/InputState.h"
#include "platform/headless/Headless.h"
#include "shell/DebugConsole.h"
#include "shell/GameConfig.h"
#include <deque>
#include <memory>
#include <string>

using fuzz::Finite;
using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    headless::Reset();
    headless::SetConfigFile(std::string(reinterpret_cast<const char*>(data), size));
    GameConfig config;
    DebugConsole console;
    std::deque<uint16_t> processorHistory;
    uint8_t processorHistoryCapacity = 0;
    LoadConfiguration(config, console, processorHistory, processorHistoryCapacity);

    Require(std::isfinite(config.mSensibility) && std::isfinite(config.xSensibility), "sensitivities finite");
    auto graphics = std::make_unique<GraphicsState>();
    SetStartingMatrices(*graphics, config.windowWidth, config.windowHeight);
    Require(Finite(graphics->sceneProjection), "scene projection finite");
    Require(Finite(graphics->overlayProjection), "overlay projection finite");

    // One world for every input, put back at its start each time: building a Bullet world per
    // input (its pools are mapped and unmapped) made this harness forty times slower.
    static Simulation* const simulation = [] {
        auto* created = new Simulation;
        int32_t ignored = 0;
        DebugConsole quiet;
        InitPhysics(*created, nullptr, ignored, quiet);
        return created;
    }();
    ResetScene(*simulation);
    simulation->platformPhase = 0.0;
    simulation->playerAirborne = false;
    simulation->camera = CameraRig();
    EnterPlayingMode(*simulation);
    int32_t followedIndex = 0;
    InputState input;
    input.table.BindKeys(config);
    input.mouse.deltaX = 40.0f;
    input.mouse.deltaY = -25.0f;
    input.mouse.deltaWheel = 120.0f;
    input.gamepads[0].rightX.delta = 0.5f;
    input.gamepads[0].leftY.delta = 0.75f;
    for (int frame = 0; frame < 3; ++frame)
        UpdateSimulation(*simulation, input, config, followedIndex, 1.0 / 60.0, graphics->viewMatrix);

    const CameraRig& camera = simulation->camera;
    Require(std::isfinite(camera.distance) && std::isfinite(camera.pitch) && std::isfinite(camera.yaw) &&
                std::isfinite(camera.moveYaw),
            "camera angles finite");
    Require(Finite(graphics->viewMatrix), "view matrix finite");
    const SceneObject& player = *simulation->playerObject;
    Require(Finite(player.worldMatrix()), "player pose finite");
    const btVector3 velocity = player.body->getLinearVelocity();
    Require(std::isfinite(velocity.x()) && std::isfinite(velocity.y()) && std::isfinite(velocity.z()),
            "player velocity finite");
    return 0;
}
