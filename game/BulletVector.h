#pragma once
// The physics library's vectors as the drawing code's points: one conversion for every reader.
#include "graphics/Matrix.h"
#include <LinearMath/btVector3.h>

inline Vec3 ToVec3(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
