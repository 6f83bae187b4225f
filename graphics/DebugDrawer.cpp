/*
 * Turns the line callbacks of Bullet's debug drawing into DrawLine3D calls, with one colour or one
 * per end, and hands the drawer out as a plain btIDebugDraw.
 */
#include "graphics/DebugDrawer.h"
#include "game/DebugDrawerHook.h"
#include "graphics/Drawing.h"
#include <memory>

namespace {
Vec3 Point(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Bullet's colours carry no alpha; 1.0 keeps the lines solid under alpha blending.
Colour Opaque(const btVector3& c) { return {c.x(), c.y(), c.z(), 1.0f}; }
} // namespace

void DXDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    DrawLine3D(app, Point(from), Point(to), Opaque(color), Opaque(color), kWhite);
}

void DXDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                             const btVector3& toColor)
{
    DrawLine3D(app, Point(from), Point(to), Opaque(fromColor), Opaque(toColor), kWhite);
}

std::unique_ptr<btIDebugDraw> CreateDebugDrawer(App& app) { return std::make_unique<DXDebugDrawer>(app); }
