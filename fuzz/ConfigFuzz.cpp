// config.ini as any bytes (UTF-8 or UTF-16, with or without a byte-order mark, huge lines,
// binary) through the INI reader and the configuration loader. Then the values go where the
// program uses them: the two projections of the starting graphics, one frame of camera and player
// with mouse, wheel and stick motion, and a physics step. Nothing may come out NaN or infinite.
#include "FuzzCheck.h"
#include "game/Simulation.h"
#include "platform/headless/Headless.h"
#include "shell/App.h"
#include <memory>
#include <string>

using fuzz::Finite;
using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    headless::SetConfigFile(std::string(reinterpret_cast<const char*>(data), size));
    auto app = std::make_unique<App>();
    LoadConfiguration(app->config, app->console, app->cpu);
    const GameConfig& config = app->config;

    Require(std::isfinite(config.mSensibility) && std::isfinite(config.xSensibility), "sensitivities finite");
    Require(Finite(PerspectiveFovLH(0.78539819f, config.aspectRatio, 0.001f, 10000.0f)), "scene projection finite");
    Require(Finite(OrthographicLH(static_cast<float>(config.windowWidth), static_cast<float>(config.windowHeight),
                                  0.001f, 10000.0f)),
            "overlay projection finite");

    InitPhysics(*app);
    EnterPlayingMode(*app);
    app->input.table.BindKeys(config);
    MouseMotion& mouse = app->input.mouse;
    mouse.deltaX = 40.0f;
    mouse.deltaY = -25.0f;
    mouse.deltaWheel = 120.0f;
    app->input.gamepads[0].rightX.delta = 0.5f;
    app->input.gamepads[0].leftY.delta = 0.75f;
    for (int frame = 0; frame < 3; ++frame) {
        UpdatePlayer(*app);
        StepPhysics(*app, 1.0f / 60.0f);
        UpdateCamera(*app, 1.0 / 60.0);
    }
    const CameraRig& camera = app->simulation.camera;
    Require(std::isfinite(camera.distance) && std::isfinite(camera.pitch) && std::isfinite(camera.yaw) &&
                std::isfinite(camera.moveYaw),
            "camera angles finite");
    Require(Finite(app->graphics.viewMatrix), "view matrix finite");
    const SceneObject& player = *app->simulation.playerObject;
    Require(Finite(player.worldMatrix()), "player pose finite");
    const btVector3 velocity = player.body->getLinearVelocity();
    Require(std::isfinite(velocity.x()) && std::isfinite(velocity.y()) && std::isfinite(velocity.z()),
            "player velocity finite");
    return 0;
}
