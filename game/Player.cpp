// The player's box: velocity written while standing, a push while airborne, and the jump.
#include "game/Player.h"
#include "game/Simulation.h"
#include "input/InputState.h"
#include <algorithm>
#include "maths/CorrectlyRounded.h"
#include <cmath>

namespace {

constexpr float kBaseSpeed = 0.55f;
constexpr double kGroundAngleLimit = 0.6283185307179586;   // π/5, 36°
constexpr float kAirForce = 500.0f;
constexpr float kJumpSpeed = 5.5f;
constexpr double kJumpCarry = 0.3;

} // namespace

bool IsGroundNormal(const btVector3& normal)
{
    const float c = std::clamp(normal.y() / normal.length(), -1.0f, 1.0f);
    return static_cast<double>(cr_acosf(c)) <= kGroundAngleLimit;
}

const btCollisionObject* FindSupport(const ContactManifoldMap& manifolds, const btCollisionObject& player)
{
    const auto entry = manifolds.find(&player);
    if (entry == manifolds.end())
        return nullptr;
    // The player was added before every box, so it is the first body of each of its manifolds
    // and the normal on the second body points up toward it.
    for (const btPersistentManifold* manifold : entry->second)
        for (int j = 0; j < manifold->getNumContacts(); ++j)
            if (IsGroundNormal(manifold->getContactPoint(j).m_normalWorldOnB))
                return manifold->getBody1();
    return nullptr;
}

void UpdatePlayer(Simulation& sim, const InputState& input)
{
    const InputTable& keys = input.table;
    const GamepadState& pad = input.gamepads[0];
    btRigidBody& body = *sim.playerObject->body;

    float speed = kBaseSpeed * 4.0f;
    if (keys.keySprint.Active() || pad.button(GamepadButton::B).Active())
        speed = kBaseSpeed * 8.0f;

    const float yaw = sim.camera.moveYaw;
    const float cosYaw = cr_cosf(yaw), sinYaw = cr_sinf(yaw);
    const btVector3 forward(cosYaw, 0.0f, sinYaw);
    const btVector3 right(sinYaw, 0.0f, -cosYaw);
    btVector3 direction(0, 0, 0);
    if (keys.keyForward.Active())
        direction += forward;
    if (keys.keyBackward.Active())
        direction -= forward;
    if (keys.keyLeft.Active())
        direction -= right;
    if (keys.keyRight.Active())
        direction += right;
    direction += forward * pad.leftY.delta + right * pad.leftX.delta;
    // Only longer directions are cut back: a partly deflected stick walks slower.
    const float length = direction.length();
    if (length > 1.0f)
        direction /= length;

    body.setAngularVelocity(btVector3(0, 0, 0));

    const btCollisionObject* support = FindSupport(sim.contacts.manifolds, body);
    sim.playerAirborne = support == nullptr;
    if (support) {
        // Carried by what it stands on, including the sweep of a turning platform; only the
        // vertical spin counts, so the box never tips.
        const btRigidBody* supportBody = btRigidBody::upcast(support);
        const btVector3 lever = body.getWorldTransform().getOrigin() - support->getWorldTransform().getOrigin();
        const btVector3 spin(0.0f, supportBody ? supportBody->getAngularVelocity().y() : 0.0f, 0.0f);
        const btVector3 carried = (supportBody ? supportBody->getLinearVelocity() : btVector3(0, 0, 0)) + spin.cross(lever);
        body.setLinearVelocity(direction * speed + carried);
        body.setAngularVelocity(spin);
    } else {
        body.applyCentralForce(direction * kAirForce);
    }

    if (support && (keys.keyJump.Active() || pad.button(GamepadButton::A).Active())) {
        const btVector3 v = body.getLinearVelocity();
        body.setLinearVelocity(btVector3(static_cast<float>(static_cast<double>(v.x()) * kJumpCarry), kJumpSpeed,
                                         static_cast<float>(static_cast<double>(v.z()) * kJumpCarry)));
    }
}
