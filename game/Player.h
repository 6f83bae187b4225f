#pragma once
// The ground test of the player controller.
#include "game/PhysicsWorld.h"

// At most 36° between the contact normal and straight up.
bool IsGroundNormal(const btVector3& normal);
// The second body of the first manifold point under the player that counts as ground, if any.
const btCollisionObject* FindSupport(const ContactManifoldMap& manifolds, const btCollisionObject& player);
