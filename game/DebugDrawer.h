#pragma once
// The physics library's debug view drawn as coloured segments, each its own upload and draw.
// Only lines are drawn; spheres given by a centre, triangles, contact points, warnings and 3-D
// text are dropped. It draws through graphics/, while the physics world it is attached to does
// not: the entry hands one to the physics stage, so a physics test builds the world and the
// scene without a device.
#include <LinearMath/btIDebugDraw.h>

struct GraphicsState;

class DXDebugDrawer final : public btIDebugDraw {
public:
    explicit DXDebugDrawer(GraphicsState& graphics) : graphics(graphics) {}

    using btIDebugDraw::drawLine;
    using btIDebugDraw::drawSphere;
    using btIDebugDraw::drawTriangle;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                  const btVector3& toColor) override;
    void drawSphere(const btVector3&, btScalar, const btVector3&) override {}
    void drawTriangle(const btVector3&, const btVector3&, const btVector3&, const btVector3&, btScalar) override {}
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { debugMode = mode; }
    int getDebugMode() const override { return debugMode; }

private:
    GraphicsState& graphics;
    int debugMode = 0;
};
