#pragma once
// The player controller: velocity written while standing, a push while airborne, the jump, and
// the ground test they rest on.
#include "game/PhysicsWorld.h"

struct InputState;
struct Simulation;

void UpdatePlayer(Simulation& simulation, const InputState& input);

// At most 36° between the contact normal and straight up.
bool IsGroundNormal(const btVector3& normal);
// The second body of the first manifold point under the player that counts as ground, if any.
const btCollisionObject* FindSupport(const ContactManifoldMap& manifolds, const btCollisionObject& player);
