#pragma once
// Every indexed draw of the program reads one of a few fixed index lists. They live in the shared
// index buffer, each at its own offset, written once when the buffers are made; a draw names its
// list by start index. Under load a write-discard mapping of the index buffer is one of the
// dearest calls a frame makes (about 1.6 ms each under Wine with one core busy), and the lists
// never change, so after start-up the index buffer is only bound, never mapped.
#include "graphics/GraphicsState.h"
#include <cstdint>

namespace index_list {

// Rectangles drawn together: rectangle k is vertices 4k … 4k + 3 as lower left, lower right,
// upper right, upper left, in triangles 0 2 1, 0 3 2. Rectangle 0 alone is the list of a single
// rectangle (and of the unit quad of the overlay shape set). As many as the buffer leaves room
// for beside the other lists.
constexpr uint32_t kRectanglesPerDraw = 55;
constexpr uint32_t kRectangles = 0;
// The overlay shape set's controller silhouette, over its vertices 4 … 11.
constexpr uint32_t kSilhouette = kRectangles + kRectanglesPerDraw * 6;
constexpr uint32_t kSilhouetteCount = 18;
// A thick line's strip: vertices below and above its first point, then its second point's.
constexpr uint32_t kThickLine = kSilhouette + kSilhouetteCount;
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

// Writes the lists into the shared index buffer unless they are there already. A mapping that
// fails leaves them unwritten, and the next indexed draw tries again (it draws regardless, as
// after any failed mapping).
void WriteIndexLists(GraphicsDevice& device);
