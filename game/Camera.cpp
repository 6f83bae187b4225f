#include "game/Camera.h"
#include "game/Simulation.h"
#include "input/InputState.h"
#include "shell/GameConfig.h"
#include "maths/CorrectlyRounded.h"
#include <cmath>

namespace {

float Sign(bool inverted) { return inverted ? -1.0f : 1.0f; }

} // namespace

float FollowFactor(double stiffness, double dt)
{
    // All of it in double, as the stiffness is (0.99999999 is 1 as a float), with a power that is
    // correctly rounded, so that every build gets the same bits; then rounded once to a float.
    return static_cast<float>(1.0 - cr_pow(1.0 - stiffness, dt / stiffness));
}

void SmoothedPoint::Follow(double dt)
{
    const float a = FollowFactor(stiffness, dt);
    // Without lag the point sits exactly on its target; the sum below could miss it by a bit.
    current = a == 1.0f ? target : current + (target - current) * a;
}

void UpdateCamera(Simulation& sim, const InputState& input, const GameConfig& config, int32_t followedIndex,
                  double dt, Mat4& view)
{
    const GamepadState& pad = input.gamepads[0];
    CameraRig& cam = sim.camera;

    const float mouseRate = static_cast<float>(static_cast<double>(config.mSensibility) * 0.005);
    const float stickRate = static_cast<float>(static_cast<double>(config.xSensibility * 6.0f) * dt);
    const float dX = input.mouse.deltaX, dY = input.mouse.deltaY, wheel = input.mouse.deltaWheel;
    const float stickX = pad.rightX.delta, stickY = pad.rightY.delta;

    // The right button turns mouse motion into zoom and holds the orbit still, stick included.
    if (input.table.mouseRight.state == ButtonState::Up) {
        cam.yaw = cam.yaw - (stickX * stickRate * Sign(config.invertControllerXAxis) +
                             dX * mouseRate * Sign(config.invertMouseXAxis));
        cam.pitch = cam.pitch + dY * mouseRate * Sign(config.invertMouseYAxis) -
                    stickY * stickRate * Sign(config.invertControllerYAxis);
    } else {
        cam.distance = static_cast<float>(static_cast<double>(cam.distance) + static_cast<double>(dY) * 0.005);
    }
    cam.distance = static_cast<float>(static_cast<double>(cam.distance) - static_cast<double>(wheel) * 0.005);
    if (cam.distance < 0.0f)
        cam.distance = 0.0f;
    // Away from the poles, where the view direction would run parallel to the up vector.
    if (static_cast<double>(cam.pitch) >= 3.041592652099677)
        cam.pitch = 3.0415926f;
    else if (cam.pitch <= 0.1f)
        cam.pitch = 0.1f;

    const float radius = cam.distance * cam.distance + 1.0f;
    const float sinPitch = cr_sinf(cam.pitch);
    const Vec3 orbit = Vec3{cr_cosf(cam.yaw) * sinPitch, cr_cosf(cam.pitch), cr_sinf(cam.yaw) * sinPitch} * radius;

    const auto& objects = sim.sceneObjects;
    const uint32_t followed = static_cast<uint32_t>(followedIndex) % static_cast<uint32_t>(objects.size());
    const Vec3 centre = objects[followed]->position();

    const bool orbiting = cam.orbitMode;
    if (orbiting) {
        cam.focus.target = centre + orbit * 1.1f;
        cam.focus.stiffness = config.cameraWobble ? 0.99999999 : 1.0;
    }
    cam.eye.target = centre - orbit * (1.1f * cam.distance);
    cam.eye.stiffness = config.cameraWobble ? 0.9999999 : 1.0;

    // A button's first frame does not count, so a click does not snap the view.
    if (input.table.mouseMiddle.state == ButtonState::Held ||
        pad.button(GamepadButton::RightStick).state == ButtonState::Held) {
        cam.orbitMode = false;
        cam.distance = 1.2f;
        cam.focus.target = sim.playerObject->position();
        cam.focus.stiffness = 0.99999;
    } else if (!orbiting) {
        cam.orbitMode = true;
    }

    cam.eye.Follow(dt);
    cam.focus.Follow(dt);

    // With the eye on the focus point, or straight above or below it, there is no horizontal
    // direction to move along and no view to build: keep the last ones rather than NaN.
    const Vec3 direction = cam.focus.current - cam.eye.current;
    if ((direction.x == 0.0f && direction.z == 0.0f) || !std::isfinite(Dot(direction, direction)))
        return;
    const Vec3 v = Normalize(direction);
    cam.moveYaw = cr_atan2f(v.z, v.x);
    view = LookToLH(cam.eye.current, direction, Vec3{0.0f, 1.0f, 0.0f});
}
