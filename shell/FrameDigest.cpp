/*
 * Reduces the game's state to named hashes: one for each scene object, then one each for the
 * camera, the buttons with the sticks, and the mouse totals. The name of a differing entry tells
 * which part of two runs drifted apart.
 */
#include "shell/FrameDigest.h"
#include "shell/App.h"

namespace {

// Hashes the raw bytes, so T must hold its data inline and without padding; a pointer would
// contribute its address. An array binds with its full size.
template <class T> uint64_t Hash(uint64_t hash, const T& value) { return DigestBytes(&value, sizeof value, hash); }

uint64_t HashButtons(uint64_t hash, const InputButton& button) { return Hash(hash, button.state); }

} // namespace

FrameDigest DigestOf(const App& app)
{
    FrameDigest digest;
    for (const auto& object : app.simulation.sceneObjects) {
        // The pose drawn (the motion state's) and the body's own velocities: floats as they are,
        // so the smallest difference between two runs shows.
        const Mat4 pose = object->worldMatrix();
        const btVector3 linear = object->body->getLinearVelocity(), angular = object->body->getAngularVelocity();
        // Bullet's vector stores a fourth component beside x, y and z; copying keeps it out of the
        // hash.
        const float velocities[6] = {linear.x(), linear.y(), linear.z(), angular.x(), angular.y(), angular.z()};
        digest.Add(object->name, Hash(Hash(DigestStart(), pose), velocities));
    }

    const CameraRig& camera = app.simulation.camera;
    const float rig[4] = {camera.distance, camera.pitch, camera.yaw, camera.moveYaw};
    digest.Add("the camera", Hash(Hash(DigestStart(), rig), app.graphics.viewMatrix));

    // One hash is threaded through mouse buttons, keys and pads, so a difference does not tell
    // which of them changed.
    uint64_t buttons = DigestStart();
    for (auto member : InputTable::kMouseButtonList)
        buttons = HashButtons(buttons, app.input.table.*member);
    for (auto member : InputTable::kKeyList)
        buttons = HashButtons(buttons, app.input.table.*member);
    for (const GamepadState& pad : app.input.gamepads) {
        for (const InputButton& button : pad.buttons)
            buttons = HashButtons(buttons, button);
        const float sticks[4] = {pad.leftX.delta, pad.leftY.delta, pad.rightX.delta, pad.rightY.delta};
        buttons = Hash(buttons, sticks);
    }
    digest.Add("the buttons and sticks", buttons);

    const MouseMotion& mouse = app.input.mouse;
    const float totals[3] = {mouse.totalX, mouse.totalY, mouse.totalWheel};
    digest.Add("the mouse totals", Hash(DigestStart(), totals));
    return digest;
}
