#pragma once
// The failure codes that choose a failure's message box. The numbers are the ones users and
// logs have always seen, so they never change; a stage's general code is its place in the
// start-up order, and each stage's detailed codes start at a multiple of 16.
#include <cstdint>

enum class FailureCode : uint32_t {
    // general, reported by the entry for a whole stage
    HardwareStage = 0,
    DeviceStage = 1,
    InputStage = 2,
    ShaderStage = 3,
    FontStage = 4,
    StartingGraphicsStage = 5,
    PhysicsStage = 6,
    // hardware enumeration
    CreateFactory = 16,
    EnumerateAdapter = 17,
    EnumerateOutput = 18,
    CountDisplayModes = 19,
    ListDisplayModes = 20,
    ReadAdapterDescription = 21,
    ReadMemoryStatus = 22,
    // device, swap chain and pipeline states
    CreateSwapChain = 32,
    GetSurfaceBuffer = 33,
    CreateRenderTarget = 34,
    CreateDepthTexture = 35,
    CreateDepthState = 36,
    CreateDepthView = 37,
    CreateRasterizerState = 38,
    CreateBlendState = 39,
    // shader programs
    CompileShader = 48,
    CreateShader = 49,
    CreateInputLayout = 50,
    // fonts
    CreateFontFactory = 64,
    CreateFont = 65,
    // shared buffers
    CreateVertexBuffer = 80,
    CreateConstantBuffer = 81,
    CreateIndexBuffer = 82,
};
