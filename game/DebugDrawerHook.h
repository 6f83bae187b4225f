#pragma once
// The physics debug view draws through a btIDebugDraw made by the graphics side (DXDebugDrawer),
// so the physics code needs no graphics header. InitPhysics asks for one here, sets its debug
// mode to 1 (wireframes) and attaches it to the world.
#include <LinearMath/btIDebugDraw.h>
#include <memory>

struct App;

std::unique_ptr<btIDebugDraw> CreateDebugDrawer(App& app);
