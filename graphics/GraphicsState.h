#pragma once
// The records of the graphics subsystem: device, shader programs, fonts, shared buffers and fixed
// matrices. The operations on them are declared by the header of the source that holds them
// (Hardware.h, Device.h, Shaders.h, Fonts.h, Buffers.h, Drawing.h, TextDrawing.h).
#include "graphics/Matrix.h"
#include "platform/Fonts.h"
#include "platform/Graphics.h"
#include <cstddef>
#include <cstdint>

struct ShaderProgram;

// What the program last bound on the context. A bind that would change nothing is left out.
// The shared buffers' contents are not tracked: every draw writes its vertices, indices and
// constants afresh. Text is drawn by a renderer of its own: after it the bindings count as
// unknown.
struct DeviceShadow {
    const ShaderProgram* program = nullptr;      // null: not known
    gfx::Topology topology = gfx::Topology::Undefined;   // Undefined: not known
    void ForgetBindings()
    {
        program = nullptr;
        topology = gfx::Topology::Undefined;
    }
};

// What the display system and the machine told the first stage.
struct HardwareInfo {
    uint32_t refreshNumerator = 0;     // of the last display mode matching the desktop; 0 if none
    uint32_t refreshDenominator = 0;
    int32_t videoMemoryMB = 0;
    uint64_t totalPhysicalMemory = 0;  // bytes
};

// The device objects every draw goes through.
struct GraphicsDevice {
    gfx::Device* device = nullptr;
    gfx::Context* context = nullptr;
    gfx::SwapChain* swapChain = nullptr;
    gfx::RenderTargetView* renderTargetView = nullptr;
    gfx::DepthStencilView* depthStencilView = nullptr;
    gfx::DepthStencilState* depthOnState = nullptr;
    gfx::DepthStencilState* depthOffState = nullptr;
    gfx::RasterizerState* rasterizerState = nullptr;   // kept, never bound: the default state matches
    gfx::BlendState* alphaBlendState = nullptr;
    gfx::Buffer* vertexBuffer = nullptr;     // kVertexCapacity ColorVertex
    gfx::Buffer* indexBuffer = nullptr;      // kIndexCapacity 32-bit indices, rewritten before every indexed draw
    gfx::Buffer* constantBuffer = nullptr;   // one ObjectConstants
    DeviceShadow shadow;
};

// One vertex and pixel shader pair with the input layout of ColorVertex. The four other stage
// slots stay empty so that binding a program also clears those stages.
struct ShaderProgram {
    bool loaded = false;
    gfx::VertexShader* vertexShader = nullptr;
    gfx::PixelShader* pixelShader = nullptr;
    gfx::InputLayout* inputLayout = nullptr;
    gfx::GeometryShader* geometryShader = nullptr;
    gfx::HullShader* hullShader = nullptr;
    gfx::ComputeShader* computeShader = nullptr;
    gfx::DomainShader* domainShader = nullptr;

    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ~ShaderProgram();
};

// Text capacity shared by every text pass, terminator included.
constexpr size_t kTextBufferLength = 64;

struct FontSet {
    gfx::FontFactory* factory = nullptr;
    gfx::Font* arialFont = nullptr;
    gfx::Font* courierFont = nullptr;
    char16_t textBuffer[kTextBufferLength] = {};
};

struct GraphicsState {
    HardwareInfo hardware;
    GraphicsDevice device;
    ShaderProgram mainProgram, testProgram, plainProgram;
    FontSet fonts;

    // Fixed at start-up, except drawWorld (scratch for each box and overlay element) and
    // viewMatrix (the camera writes it every playing frame).
    Mat4 identityWorld = Identity();
    Mat4 drawWorld = Identity();
    Mat4 viewMatrix = Identity();
    Mat4 sceneProjection = Identity();
    Mat4 overlayView = Identity();
    Mat4 overlayProjection = Identity();
};
