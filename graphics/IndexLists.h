#pragma once
// The fixed index lists of the program's indexed draws. They live in the program's memory, not on
// the device: every indexed draw writes its list into the shared index buffer (from its start)
// just before it draws, like its vertices and constants.
#include "graphics/Drawing.h"
#include <cstdint>

namespace index_list {

// The overlay shape set's: its unit quad (vertices 0 … 3, triangles 0 2 1, 0 3 2), then its
// controller silhouette over vertices 4 … 11.
constexpr uint32_t kShapeSet = 0;
constexpr uint32_t kShapeSetCount = 24;
constexpr uint32_t kSilhouetteInShapeSet = 6;
constexpr uint32_t kSilhouetteCount = 18;
// Rectangles drawn together: rectangle k is vertices 4k … 4k + 3 as lower left, lower right,
// upper right, upper left, in triangles 0 2 1, 0 3 2. Rectangle 0 alone is the list of a single
// rectangle. As many as the shared index buffer holds.
constexpr uint32_t kRectanglesPerDraw = kIndexCapacity / 6;
constexpr uint32_t kRectangles = kShapeSet + kShapeSetCount;
// A thick line's strip: vertices below and above its first point, then its second point's.
constexpr uint32_t kThickLine = kRectangles + kRectanglesPerDraw * 6;
constexpr uint32_t kThickLineCount = 6;
// A box's twelve triangles over its eight corners.
constexpr uint32_t kBox = kThickLine + kThickLineCount;
constexpr uint32_t kBoxCount = 36;
// A disk: 40 triangles fanned around vertex 0 over rim vertices 1 … 41.
constexpr uint32_t kDiskTriangles = 40;
constexpr uint32_t kDisk = kBox + kBoxCount;
constexpr uint32_t kDiskCount = kDiskTriangles * 3;
constexpr uint32_t kEnd = kDisk + kDiskCount;

} // namespace index_list

// Writes `count` indices of the fixed lists, from `start` (an offset above), into the shared index
// buffer from its start, with a write-discard mapping; a mapping that fails skips its copy, and
// the draw goes on regardless.
void WriteIndexList(GraphicsDevice& device, uint32_t start, uint32_t count);
