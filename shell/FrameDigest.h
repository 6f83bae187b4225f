#pragma once
// What a journal compares after each frame: every body's pose and velocities, the camera, the
// button states and the mouse totals.
#include "platform/Journal.h"

struct App;

FrameDigest DigestOf(const App& app);
