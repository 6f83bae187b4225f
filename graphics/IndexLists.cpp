/*
 * Builds the fixed index lists once, end to end in one array, and copies a requested slice into
 * the shared index buffer. The slice lands at the buffer's start, so a draw's start index counts
 * from the slice, not from the whole array. Each write discards the previous slice, so a draw has
 * to follow the write of its own list.
 */
#include "graphics/IndexLists.h"
#include "graphics/Drawing.h"
#include <cstring>

namespace {

using namespace index_list;

struct Lists {
    uint32_t indices[kEnd];
    Lists()
    {
        // Clockwise seen from outside, so back-face culling keeps only the outer faces.
        static constexpr uint32_t kRectangle[6] = {0, 2, 1, 0, 3, 2};
        static constexpr uint32_t kSilhouetteList[kSilhouetteCount] = {4, 5, 6, 4, 6, 7, 4, 7, 8,
                                                                       4, 8, 11, 11, 8, 9, 11, 9, 10};
        static constexpr uint32_t kThickLineList[kThickLineCount] = {0, 3, 2, 0, 1, 3};
        static constexpr uint32_t kBoxList[kBoxCount] = {0, 3, 2, 0, 2, 1, 0, 4, 7, 0, 7, 3, 0, 1, 5, 0, 5, 4,
                                                         6, 2, 3, 6, 3, 7, 6, 5, 1, 6, 1, 2, 6, 4, 5, 6, 7, 4};
        std::memcpy(indices + kShapeSet, kRectangle, sizeof kRectangle);
        std::memcpy(indices + kShapeSet + kSilhouetteInShapeSet, kSilhouetteList, sizeof kSilhouetteList);
        // Each rectangle shifts the same pattern by four vertices: k = 2 gives 8, 10, 9, 8, 11,
        // 10.
        for (uint32_t k = 0; k < kRectanglesPerDraw; ++k)
            for (uint32_t i = 0; i < 6; ++i)
                indices[kRectangles + k * 6 + i] = 4 * k + kRectangle[i];
        std::memcpy(indices + kThickLine, kThickLineList, sizeof kThickLineList);
        std::memcpy(indices + kBox, kBoxList, sizeof kBoxList);
        // Counter-clockwise in the disk's own frame; its mirrored world matrix turns it clockwise.
        uint32_t* disk = indices + kDisk;
        // Writes all but the last triangle, from 1, 2, 0 up to 39, 40, 0.
        for (uint32_t j = 1; j < kDiskTriangles; ++j) {
            disk[(j - 1) * 3] = j;
            disk[(j - 1) * 3 + 1] = j + 1;
            disk[(j - 1) * 3 + 2] = 0;
        }
        // The last triangle, 40, 1, 0, returns to the first rim vertex and closes the disk.
        disk[kDiskCount - 3] = kDiskTriangles;
        disk[kDiskCount - 2] = 1;
        disk[kDiskCount - 1] = 0;
    }
};

} // namespace

void WriteIndexList(GraphicsDevice& device, uint32_t start, uint32_t count)
{
    // Built on the first call and reused by later ones.
    static const Lists lists;
    void* mapped = nullptr;
    if (Failed(gfx::Map(device.context, device.indexBuffer, gfx::MapType::WriteDiscard, &mapped)))
        return;
    // The caller must keep start + count within kEnd and count within kIndexCapacity.
    std::memcpy(mapped, lists.indices + start, count * sizeof(uint32_t));
    gfx::Unmap(device.context, device.indexBuffer);
}
