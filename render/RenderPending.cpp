// Placeholder until the frame render lands.
#include "render/RenderFrame.h"
void RenderFrame(App&) {}
