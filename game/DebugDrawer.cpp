/*
 * Forwards both line callbacks of the physics library to DrawLine3D at once, converting points and
 * colours on the way and keeping nothing between calls.
 */
#include "game/DebugDrawer.h"
#include "game/BulletVector.h"
#include "graphics/Drawing.h"

namespace {
// The library's colours carry no alpha, so it is fixed at 1.
Color Opaque(const btVector3& c) { return {c.x(), c.y(), c.z(), 1.0f}; }
} // namespace

void DXDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    DrawLine3D(graphics, ToVec3(from), ToVec3(to), Opaque(color), Opaque(color), kWhite);
}

void DXDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                             const btVector3& toColor)
{
    DrawLine3D(graphics, ToVec3(from), ToVec3(to), Opaque(fromColor), Opaque(toColor), kWhite);
}
