#pragma once
// Graphics contract, shaped after DXGI / Direct3D 11 / the HLSL compiler. The program (graphics/)
// fills every description with the values it needs; a backend only translates. Enumerators and
// flags carry Direct3D's own numbers, so on Windows a translation is a cast.
// Windows: platform/win32/Graphics.cpp (Direct3D 11). Linux: platform/linux/Graphics.cpp and
// Context.cpp (OpenGL 3.3, the HLSL translated by ShaderCompiler.cpp). Tests:
// platform/headless/HeadlessGraphics.cpp (records every call, fails on demand).
// Creating calls return a Result (negative = failure) and leave *out untouched on failure.
#include "platform/Result.h"
#include <cstddef>
#include <cstdint>

namespace gfx {

// Opaque, reference-counted platform objects; each is released with Release.
struct Factory; struct Adapter; struct Output; struct Device; struct Context; struct SwapChain;
struct Texture2D; struct RenderTargetView; struct DepthStencilView; struct DepthStencilState;
struct RasterizerState; struct BlendState; struct Buffer; struct Blob; struct InputLayout;
struct VertexShader; struct PixelShader; struct GeometryShader; struct HullShader;
struct DomainShader; struct ComputeShader;

enum class Format : uint32_t { Unknown = 0, R32G32B32A32Float = 2, R32G32B32Float = 6, R32G32Float = 16,
                               R8G8B8A8Unorm = 28, D32Float = 40, R32Float = 41, R32Uint = 42, R16Uint = 57 };
enum class Usage : uint32_t { Default = 0, Dynamic = 2 };
enum class Topology : uint32_t { Undefined = 0, LineList = 2, TriangleList = 4 };
// The program uses few of these; a backend that translates them names them all.
enum class Comparison : uint32_t { Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6,
                                   GreaterEqual = 7, Always = 8 };
enum class Blend : uint32_t { Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6,
                              DestAlpha = 7, InvDestAlpha = 8, DestColor = 9, InvDestColor = 10,
                              SrcAlphaSat = 11, BlendFactor = 14, InvBlendFactor = 15 };
enum class BlendOp : uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };
enum class FillMode : uint32_t { Wireframe = 2, Solid = 3 };
enum class CullMode : uint32_t { None = 1, Front = 2, Back = 3 };
enum class MapType : uint32_t { WriteDiscard = 4 };
constexpr uint32_t kBindVertexBuffer = 0x1, kBindIndexBuffer = 0x2, kBindConstantBuffer = 0x4,
                   kBindRenderTarget = 0x20, kBindDepthStencil = 0x40;
constexpr uint32_t kCpuAccessWrite = 0x10000;
constexpr uint32_t kUsageRenderTargetOutput = 0x20;     // DXGI_USAGE_RENDER_TARGET_OUTPUT
constexpr uint32_t kEnumModesInterlaced = 0x1;          // DXGI_ENUM_MODES_INTERLACED
constexpr uint32_t kSwapEffectDiscard = 0;
constexpr uint32_t kSwapChainAllowModeSwitch = 0x2;
constexpr uint32_t kDriverTypeHardware = 1;
constexpr uint32_t kFeatureLevel11_0 = 0xB000;
constexpr uint32_t kDepthWriteMaskAll = 1;
constexpr uint8_t kColorWriteEnableAll = 0x0F;          // red, green, blue and alpha
constexpr uint32_t kDsvDimensionTexture2D = 3;
constexpr uint32_t kClearDepth = 0x1;
constexpr uint32_t kAppendAligned = 0xFFFFFFFF;

// DXGI_MODE_DESC, field for field (28 bytes).
struct DisplayMode {
    uint32_t width, height, refreshNumerator, refreshDenominator;
    Format format;
    uint32_t scanlineOrdering, scaling;
};
static_assert(sizeof(DisplayMode) == 28);

struct DeviceDesc { uint32_t driverType, flags, featureLevel, sdkVersion; };
struct SwapChainDesc {                  // the output window is always the main window
    uint32_t width, height, refreshNumerator, refreshDenominator;
    Format format;
    uint32_t scanlineOrdering, scaling, sampleCount, sampleQuality, bufferUsage, bufferCount;
    bool windowed;
    uint32_t swapEffect, flags;
};
struct TextureDesc {
    uint32_t width, height, mipLevels, arraySize;
    Format format;
    uint32_t sampleCount, sampleQuality;
    Usage usage;
    uint32_t bindFlags, cpuAccessFlags, miscFlags;
};
struct StencilOpDesc { uint32_t failOp, depthFailOp, passOp, func; };
struct DepthStencilDesc {
    bool depthEnable;
    uint32_t depthWriteMask;
    Comparison depthFunc;
    bool stencilEnable;
    uint8_t stencilReadMask, stencilWriteMask;
    StencilOpDesc frontFace, backFace;
};
struct DepthStencilViewDesc { Format format; uint32_t viewDimension, flags, mipSlice; };
struct RasterizerDesc {
    FillMode fillMode;
    CullMode cullMode;
    bool frontCounterClockwise;
    int32_t depthBias;
    float depthBiasClamp, slopeScaledDepthBias;
    bool depthClipEnable, scissorEnable, multisampleEnable, antialiasedLineEnable;
};
struct BlendTargetDesc {                // render target 0 (independent blending off)
    bool blendEnable;
    Blend srcBlend, destBlend; BlendOp blendOp;
    Blend srcBlendAlpha, destBlendAlpha; BlendOp blendOpAlpha;
    uint8_t writeMask;
};
struct BlendDesc { bool alphaToCoverage, independentBlend; BlendTargetDesc target0; };
struct BufferDesc {
    uint32_t byteWidth;
    Usage usage;
    uint32_t bindFlags, cpuAccessFlags, miscFlags, structureByteStride;
};
struct InputElement {
    const char* semanticName;
    uint32_t semanticIndex;
    Format format;
    uint32_t inputSlot, alignedByteOffset, perInstance, instanceDataStepRate;
};
struct Viewport { float topLeftX, topLeftY, width, height, minDepth, maxDepth; };

// Direct3D's default states: what a context uses while no state object (null) is bound. The
// stencil test is off; its masks and operations, which nothing here reads, are left zero.
constexpr DepthStencilDesc kDefaultDepthStencil{.depthEnable = true,
                                                .depthWriteMask = kDepthWriteMaskAll,
                                                .depthFunc = Comparison::Less,
                                                .stencilEnable = false,
                                                .stencilReadMask = 0,
                                                .stencilWriteMask = 0,
                                                .frontFace = {},
                                                .backFace = {}};
constexpr RasterizerDesc kDefaultRasterizer{.fillMode = FillMode::Solid,
                                            .cullMode = CullMode::Back,
                                            .frontCounterClockwise = false,
                                            .depthBias = 0,
                                            .depthBiasClamp = 0.0f,
                                            .slopeScaledDepthBias = 0.0f,
                                            .depthClipEnable = true,
                                            .scissorEnable = false,
                                            .multisampleEnable = false,
                                            .antialiasedLineEnable = false};
constexpr BlendDesc kDefaultBlend{.alphaToCoverage = false,
                                  .independentBlend = false,
                                  .target0 = {.blendEnable = false,
                                              .srcBlend = Blend::One,
                                              .destBlend = Blend::Zero,
                                              .blendOp = BlendOp::Add,
                                              .srcBlendAlpha = Blend::One,
                                              .destBlendAlpha = Blend::Zero,
                                              .blendOpAlpha = BlendOp::Add,
                                              .writeMask = kColorWriteEnableAll}};

// ---- display system: CreateDXGIFactory(IDXGIFactory), EnumAdapters, EnumOutputs ...
Result CreateFactory(Factory** out);
Result EnumAdapters(Factory* factory, uint32_t index, Adapter** out);
Result EnumOutputs(Adapter* adapter, uint32_t index, Output** out);
// modes == nullptr: *count := number of modes; else fills up to *count modes.
Result GetDisplayModeList(Output* output, Format format, uint32_t flags, uint32_t* count, DisplayMode* modes);
Result GetDedicatedVideoMemory(Adapter* adapter, uint64_t* bytes);  // GetDesc().DedicatedVideoMemory

// ---- device and swap chain (D3D11CreateDeviceAndSwapChain, no adapter, no software module)
Result CreateDeviceAndSwapChain(const DeviceDesc& device, const SwapChainDesc& swapChain,
                                Device** outDevice, Context** outContext, SwapChain** outSwapChain);
Result GetSwapChainBuffer(SwapChain* swapChain, uint32_t index, Texture2D** out);  // GetBuffer
Result Present(SwapChain* swapChain, uint32_t syncInterval, uint32_t flags);
Result SetFullscreenState(SwapChain* swapChain, bool fullscreen);                  // no target output

// ---- device: creating calls (no initial data anywhere)
Result CreateTexture2D(Device* device, const TextureDesc& desc, Texture2D** out);
Result CreateDepthStencilState(Device* device, const DepthStencilDesc& desc, DepthStencilState** out);
Result CreateDepthStencilView(Device* device, Texture2D* texture, const DepthStencilViewDesc& desc,
                              DepthStencilView** out);
Result CreateRenderTargetView(Device* device, Texture2D* texture, RenderTargetView** out);  // no view desc
Result CreateRasterizerState(Device* device, const RasterizerDesc& desc, RasterizerState** out);
Result CreateBlendState(Device* device, const BlendDesc& desc, BlendState** out);
Result CreateBuffer(Device* device, const BufferDesc& desc, Buffer** out);
Result CreateVertexShader(Device* device, const void* code, size_t size, VertexShader** out);  // no linkage
Result CreatePixelShader(Device* device, const void* code, size_t size, PixelShader** out);
Result CreateInputLayout(Device* device, const InputElement* elements, uint32_t count,
                         const void* code, size_t size, InputLayout** out);

// ---- shader compiler: D3DCompileFromFile without macros or include handler, flags 0, no
// error messages collected. path is relative to the working directory.
Result CompileShaderFromFile(const char16_t* path, const char* entryPoint, const char* profile, Blob** out);
const void* BlobData(Blob* blob);
size_t BlobSize(Blob* blob);

// ---- immediate context: calls take effect in issue order; a binding lasts until replaced
void OMSetRenderTargets(Context* context, RenderTargetView* target, DepthStencilView* depth);  // one target
void OMSetDepthStencilState(Context* context, DepthStencilState* state, uint32_t stencilRef);
void OMSetBlendState(Context* context, BlendState* state, const float* blendFactor, uint32_t sampleMask);
void RSSetViewport(Context* context, const Viewport& viewport);
void IASetVertexBuffer(Context* context, uint32_t slot, Buffer* buffer, uint32_t stride, uint32_t offset);
void IASetIndexBuffer(Context* context, Buffer* buffer, Format format, uint32_t offset);
void IASetInputLayout(Context* context, InputLayout* layout);
void IASetPrimitiveTopology(Context* context, Topology topology);
void VSSetConstantBuffer(Context* context, uint32_t slot, Buffer* buffer);
void VSSetShader(Context* context, VertexShader* shader);   // null clears the stage; no class instances
void PSSetShader(Context* context, PixelShader* shader);
void GSSetShader(Context* context, GeometryShader* shader);
void HSSetShader(Context* context, HullShader* shader);
void DSSetShader(Context* context, DomainShader* shader);
void CSSetShader(Context* context, ComputeShader* shader);
// Subresource 0, no flags. Write-discard gives fresh memory: draws already issued keep their data.
Result Map(Context* context, Buffer* buffer, MapType type, void** data);
void Unmap(Context* context, Buffer* buffer);
void ClearRenderTargetView(Context* context, RenderTargetView* target, const float rgba[4]);
void ClearDepthStencilView(Context* context, DepthStencilView* depth, uint32_t clearFlags, float depthValue,
                           uint8_t stencilValue);
void Draw(Context* context, uint32_t vertexCount, uint32_t startVertex);
void DrawIndexed(Context* context, uint32_t indexCount, uint32_t startIndex, int32_t baseVertex);

// ---- releases (null is ignored)
void Release(Factory*); void Release(Adapter*); void Release(Output*); void Release(Device*);
void Release(Context*); void Release(SwapChain*); void Release(Texture2D*); void Release(Blob*);
void Release(RenderTargetView*); void Release(DepthStencilView*); void Release(DepthStencilState*);
void Release(RasterizerState*); void Release(BlendState*); void Release(Buffer*);
void Release(InputLayout*); void Release(VertexShader*); void Release(PixelShader*);

} // namespace gfx
