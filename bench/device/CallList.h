#pragma once
// One frame's calls through the graphics boundary with the data they carry, as the headless
// device recorded them from the program (bench/device/RecordFrames.cpp writes them), replayed
// through a real backend by the device benchmark: the same picture drawn by a program that does
// nothing else, the floor of what the game's own frame can cost.
//
// Objects are named by their place in FrameObjects, so that a list recorded on one device can be
// replayed on the objects the same start-up made on another.
#include "graphics/GraphicsState.h"
#include <cstdint>
#include <string>
#include <vector>

enum class CallOp : uint8_t {
    OMSetRenderTargets, OMSetDepthStencilState, OMSetBlendState, RSSetViewport, IASetVertexBuffer,
    IASetIndexBuffer, IASetInputLayout, IASetPrimitiveTopology, VSSetConstantBuffer, VSSetShader, PSSetShader,
    GSSetShader, HSSetShader, DSSetShader, CSSetShader, Map, Unmap, ClearRenderTargetView, ClearDepthStencilView,
    Draw, DrawIndexed, Present, DrawString,
};

// The numbers each op keeps:
//   object   the bound, mapped, cleared or drawing object (FrameObjects index, 0 = null)
//   other    OMSetRenderTargets: the depth view
//   a, b, c  stencil ref / sample mask / slot / topology / clear flags / count, start, base vertex /
//            stride, offset / index format, offset / sync interval, flags / text colour, flags
//   f        clear colour / depth, stencil / viewport x y w h / blend factor (f[0] < 0: none) /
//            text size, x, y
//   data     Map: the bytes written, at byte offset a; DrawString: the UTF-16 text
struct Call {
    CallOp op;
    uint8_t object = 0, other = 0;
    uint32_t a = 0, b = 0;
    int32_t c = 0;
    float f[4] = {};
    uint32_t dataOffset = 0, dataSize = 0;
};

struct CallList {
    std::string name;
    std::vector<Call> calls;
    std::vector<unsigned char> data;
    // Window pixels (left, top, right, bottom) where the frame shows what the machine reports at
    // the moment (processor use, memory): two runs draw them differently. Empty when none.
    float liveRegion[4] = {};
};

// The objects a frame names, in a fixed order; index 0 is null.
std::vector<const void*> FrameObjects(const GraphicsState& graphics);

// Several named lists in one file; false (and a message on standard error) when it cannot be
// written, or read whole.
bool WriteCallLists(const std::string& path, const std::vector<CallList>& lists);
bool ReadCallLists(const std::string& path, std::vector<CallList>& lists);
const CallList* FindCallList(const std::vector<CallList>& lists, const std::string& name);

// Issues the list's calls on the graphics state's objects, in order. A failed mapping skips its
// copy, as the program's own writes do.
void ReplayCalls(const CallList& list, const GraphicsState& graphics);
