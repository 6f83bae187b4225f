// Placeholder until the physics scene lands on main: the frame draws the grid and the overlays.
#include "render/RenderFrame.h"
void DrawSceneObjects(App&) {}
void DrawPhysicsDebugView(App&) {}
