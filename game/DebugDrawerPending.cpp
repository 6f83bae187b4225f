// Placeholder until the graphics side's DXDebugDrawer lands (it then defines CreateDebugDrawer
// and this file goes): keeps the debug mode and draws nothing.
#include "game/DebugDrawerHook.h"

namespace {
class PendingDebugDrawer final : public btIDebugDraw {
public:
    void drawLine(const btVector3&, const btVector3&, const btVector3&) override {}
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { debugMode = mode; }
    int getDebugMode() const override { return debugMode; }

private:
    int debugMode = 0;
};
} // namespace

std::unique_ptr<btIDebugDraw> CreateDebugDrawer(App&) { return std::make_unique<PendingDebugDrawer>(); }
