#pragma once
// The headless graphics device for tests and benchmarks: it keeps every call in issue order
// with its data, a snapshot of the pipeline at each draw, and every string drawn. Creating
// calls fail on demand through headless::FailOperation with the operation's name
// ("CreateBuffer", "CompileShaderFromFile", "Map", ...).
//
// Shaders are "compiled" by a small checker: the file must exist, have balanced brackets and
// define the entry point; a vertex shader's input semantics are taken from its parameters (or
// their struct) and an input layout must supply each of them. Every program draws the vertex
// colour multiplied by the per-draw colour, as the three files of Shaders/ do.
#include "platform/Fonts.h"
#include "platform/Graphics.h"
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

// What the machine's display system, adapter and fonts offer. Reset gives one 1920 x 1080 mode
// at 60/1, 512 MiB of video memory, the families "Arial" and "Courier", and the repository's
// Shaders/*.hlsl as the files .\Shaders\main.hlsl, test.hlsl and plain.hlsl.
struct GraphicsMachine {
    std::vector<gfx::DisplayMode> displayModes;
    uint64_t dedicatedVideoMemory = 0;
    std::vector<std::u16string> fontFamilies;
};
GraphicsMachine& Gpu();
void SetFile(const std::u16string& path, std::string bytes);
void RemoveFile(const std::u16string& path);

// Everything (default); only the frame drawn last (memory stays flat, nothing is allocated per
// draw once the first frames have sized the storage); or nothing but the buffer copies.
enum class Recording { Everything, LastFrame, Nothing };
void SetRecording(Recording mode);

struct Vertex {   // the 28-byte vertex of every draw
    float x, y, z, r, g, b, a;
};
struct Pixel {    // window pixels from the top-left corner, y downward
    double x, y;
};
using Rgba = std::array<float, 4>;
using Matrix = std::array<std::array<float, 4>, 4>;   // row-vector convention

struct DrawRecord {
    int frame = 0;                 // headless::FrameIndex() when it was issued
    bool indexed = false;
    uint32_t count = 0, start = 0;
    int32_t baseVertex = 0;
    gfx::Topology topology = gfx::Topology::Undefined;
    std::string_view program;      // name of the bound vertex shader's file ("test"), "" when none
    std::string_view pixelProgram; // same for the pixel shader
    std::string_view layoutProgram;
    bool depthTest = false;        // the bound depth-stencil state's depth test
    bool depthWrite = false;
    const gfx::DepthStencilState* depthState = nullptr;
    uint32_t stencilRef = 0;
    uint32_t vertexStride = 0;
    bool vertexBufferBound = false, indexBufferBound = false, constantBufferBound = false;
    bool otherStagesClear = true;  // geometry, hull, domain and compute slots empty

    // Snapshot of the data the draw read: the used indices, vertices 0 … highest used one,
    // and the 208-byte constant block.
    std::span<const uint32_t> indices() const;
    std::span<const Vertex> vertices() const;
    std::span<const float, 52> constants() const;
    Matrix world() const;          // the uploaded matrices, un-transposed
    Matrix view() const;
    Matrix projection() const;
    Rgba drawColor() const;

    // The vertices in draw order (through the indices when indexed), transformed as the
    // shaders do and mapped through the viewport.
    std::vector<Pixel> WindowPixels() const;
    std::vector<Rgba> DrawnColors() const;   // same order: vertex colour × per-draw colour

    uint32_t vertexOffset_ = 0, vertexCount_ = 0, indexOffset_ = 0, indexCount_ = 0, constantsOffset_ = 0;
    gfx::Viewport viewport_{};
};

struct TextRecord {
    int frame = 0;
    std::u16string_view family;
    float size = 0, x = 0, y = 0;
    uint32_t color = 0, flags = 0;
    std::u16string text() const;
    std::string ascii() const;     // non-ASCII code units become '?'
    uint32_t textOffset_ = 0, textLength_ = 0;
};

// One call of the boundary, in issue order. value holds the call's one number of interest
// (stencil reference, topology, slot, sync interval, fullscreen flag, failure code, ...);
// OMSetRenderTargets keeps the depth view's address in value.
struct CallRecord {
    std::string_view op;
    int frame = 0;
    const void* object = nullptr;  // the created, bound, mapped or released object
    uint64_t value = 0;
    std::array<float, 4> floats{}; // clear colour, clear depth, viewport x y w h, blend factor
    int32_t draw = -1;             // index into Draws() for Draw / DrawIndexed
    int32_t text = -1;             // index into Texts() for DrawString
};

const std::vector<CallRecord>& Calls();
const std::vector<DrawRecord>& Draws();
const std::vector<TextRecord>& Texts();
std::vector<const DrawRecord*> DrawsOfFrame(int frame);
std::vector<const TextRecord*> TextsOfFrame(int frame);
std::vector<std::string_view> CallNames(int frame);   // the ops of that frame, in order

// What was created, and with which description.
bool IsReleased(const void* object);
const gfx::DeviceDesc& DeviceDescOf(const gfx::Device* device);
const gfx::SwapChainDesc& DescOf(const gfx::SwapChain* swapChain);
const gfx::TextureDesc& DescOf(const gfx::Texture2D* texture);
const gfx::DepthStencilDesc& DescOf(const gfx::DepthStencilState* state);
const gfx::DepthStencilViewDesc& DescOf(const gfx::DepthStencilView* view);
const gfx::RasterizerDesc& DescOf(const gfx::RasterizerState* state);
const gfx::BlendDesc& DescOf(const gfx::BlendState* state);
const gfx::BufferDesc& DescOf(const gfx::Buffer* buffer);
const gfx::Texture2D* TextureOf(const gfx::DepthStencilView* view);
const gfx::Texture2D* TextureOf(const gfx::RenderTargetView* view);
std::string_view ProgramOf(const void* shaderOrLayout);   // "test" for anything made from test.hlsl
bool IsFullscreen(const gfx::SwapChain* swapChain);
const gfx::Viewport& CurrentViewport();

} // namespace headless
