// DXGI, Direct3D 11 and the HLSL compiler behind platform/Graphics.h. The boundary's enumerators
// and descriptions carry Direct3D's own numbers and field order, so each call is a cast and a
// field-for-field copy; the opaque gfx types are the COM interfaces themselves.
#include "platform/Graphics.h"
#include "platform/win32/Backend.h"
#include "platform/win32/Win32Common.h"
#include <d3d11.h>
#include <d3dcompiler.h>
#include <dxgi.h>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Forwards a platform-neutral graphics interface to DXGI and Direct3D 11. Handles are cast between
// opaque and native pointers without any wrapper object, so a handle carries the COM reference
// count itself and a null handle stays null. Creating calls fill a native description, call the
// API and hand the new reference to the caller, who gives it back through the matching release
// overload. Context calls translate their arguments and forward them at once. Device creation also
// keeps one extra device reference in shared backend state, which the final function uses to wait
// for the GPU at exit and then drops.
template <typename Native, typename Opaque> Native* N(Opaque* object) { return reinterpret_cast<Native*>(object); }
// The way back from native to opaque. Opaque comes first in the parameter list so that callers
// name it and let the compiler deduce Native.
template <typename Opaque, typename Native> Opaque* O(Native* object) { return reinterpret_cast<Opaque*>(object); }

// Stores the created object only on success, as the boundary promises. `created` is taken by
// reference: it is read here, after the creating call among the arguments has filled it.
template <typename Opaque, typename Native> Result Deliver(HRESULT result, Native*& created, Opaque** out)
{
    // On failure *out keeps its old value, so callers must test the result before using it.
    // Success codes other than S_OK also deliver the object and are returned unchanged.
    if (SUCCEEDED(result))
        *out = O<Opaque>(created);
    return result;
}

// Accepts null, so clean-up paths can call it without knowing whether the object was ever created.
template <typename Native> void ReleaseNative(Native* object)
{
    if (object)
        object->Release();
}

// GetDisplayModeList lets DXGI write straight into an array of gfx::DisplayMode. These checks stop
// the build if the size or the position of these fields drifts from DXGI_MODE_DESC.
static_assert(sizeof(gfx::DisplayMode) == sizeof(DXGI_MODE_DESC));
static_assert(offsetof(gfx::DisplayMode, format) == offsetof(DXGI_MODE_DESC, Format));
static_assert(offsetof(gfx::DisplayMode, scaling) == offsetof(DXGI_MODE_DESC, Scaling));

} // namespace

namespace gfx {

// ---- display system

Result CreateFactory(Factory** out)
{
    // The factory arrives with one reference, which passes to the caller.
    IDXGIFactory* factory = nullptr;
    const HRESULT result = CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory));
    return Deliver(result, factory, out);
}

// Callers can count index up from 0: past the last adapter DXGI returns DXGI_ERROR_NOT_FOUND, and
// *out is not written.
Result EnumAdapters(Factory* factory, uint32_t index, Adapter** out)
{
    IDXGIAdapter* adapter = nullptr;
    return Deliver(N<IDXGIFactory>(factory)->EnumAdapters(index, &adapter), adapter, out);
}

// Enumerates like EnumAdapters, over the outputs attached to one adapter. An adapter with no
// outputs fails already at index 0.
Result EnumOutputs(Adapter* adapter, uint32_t index, Output** out)
{
    IDXGIOutput* output = nullptr;
    return Deliver(N<IDXGIAdapter>(adapter)->EnumOutputs(index, &output), output, out);
}

Result GetDisplayModeList(Output* output, Format format, uint32_t flags, uint32_t* count, DisplayMode* modes)
{
    // The count works in both directions: it goes in as the capacity of modes and comes out as the
    // number DXGI reports. With modes null, DXGI only counts, so the usual sequence is one call
    // for the size and a second for the data.
    UINT number = *count;
    const HRESULT result = N<IDXGIOutput>(output)->GetDisplayModeList(
        static_cast<DXGI_FORMAT>(format), flags, &number, reinterpret_cast<DXGI_MODE_DESC*>(modes));
    *count = number;
    // The count has been copied back whatever the result, so the result decides whether the modes
    // may be used.
    return result;
}

Result GetDedicatedVideoMemory(Adapter* adapter, uint64_t* bytes)
{
    DXGI_ADAPTER_DESC desc = {};
    const HRESULT result = N<IDXGIAdapter>(adapter)->GetDesc(&desc);
    // On failure *bytes is left alone, so a default set by the caller survives.
    if (SUCCEEDED(result))
        *bytes = desc.DedicatedVideoMemory;
    return result;
}

// ---- device and swap chain

Result CreateDeviceAndSwapChain(const DeviceDesc& device, const SwapChainDesc& swapChain, Device** outDevice,
                                Context** outContext, SwapChain** outSwapChain)
{
    // Zeroed first, then filled field by field, because the native structure nests the mode and
    // sample settings that the boundary keeps flat.
    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferDesc.Width = swapChain.width;
    desc.BufferDesc.Height = swapChain.height;
    desc.BufferDesc.RefreshRate.Numerator = swapChain.refreshNumerator;
    desc.BufferDesc.RefreshRate.Denominator = swapChain.refreshDenominator;
    desc.BufferDesc.Format = static_cast<DXGI_FORMAT>(swapChain.format);
    desc.BufferDesc.ScanlineOrdering = static_cast<DXGI_MODE_SCANLINE_ORDER>(swapChain.scanlineOrdering);
    desc.BufferDesc.Scaling = static_cast<DXGI_MODE_SCALING>(swapChain.scaling);
    desc.SampleDesc.Count = swapChain.sampleCount;
    desc.SampleDesc.Quality = swapChain.sampleQuality;
    desc.BufferUsage = swapChain.bufferUsage;
    desc.BufferCount = swapChain.bufferCount;
    // The window is not part of the boundary's description; it comes from the backend, so the main
    // window must exist before this call.
    desc.OutputWindow = win32::MainWindow();
    desc.Windowed = swapChain.windowed ? TRUE : FALSE;
    desc.SwapEffect = static_cast<DXGI_SWAP_EFFECT>(swapChain.swapEffect);
    desc.Flags = swapChain.flags;

    // Exactly one feature level is offered. Direct3D therefore creates that level or fails; it
    // does not fall back to a lower one.
    const D3D_FEATURE_LEVEL level = static_cast<D3D_FEATURE_LEVEL>(device.featureLevel);
    IDXGISwapChain* createdSwapChain = nullptr;
    ID3D11Device* createdDevice = nullptr;
    ID3D11DeviceContext* createdContext = nullptr;
    // The first null selects the default adapter, the second means no software rasteriser module.
    // The null before the context skips reporting the feature level obtained, since only one was
    // asked for.
    const HRESULT result = D3D11CreateDeviceAndSwapChain(
        nullptr, static_cast<D3D_DRIVER_TYPE>(device.driverType), nullptr, device.flags, &level, 1,
        device.sdkVersion, &desc, &createdSwapChain, &createdDevice, nullptr, &createdContext);
    if (SUCCEEDED(result)) {
        // A second reference for the backend. The caller may release its own device at any time,
        // and FinishGraphicsWork can still reach the device through deviceAtExit; that function
        // releases this reference.
        createdDevice->AddRef();
        win32::state.deviceAtExit = createdDevice;
        *outDevice = O<Device>(createdDevice);
        *outContext = O<Context>(createdContext);
        *outSwapChain = O<SwapChain>(createdSwapChain);
    }
    return result;
}

Result GetSwapChainBuffer(SwapChain* swapChain, uint32_t index, Texture2D** out)
{
    // GetBuffer adds a reference to the back buffer, so the caller owes a release. DXGI refuses to
    // resize the swap chain's buffers while such references are held.
    ID3D11Texture2D* texture = nullptr;
    const HRESULT result =
        N<IDXGISwapChain>(swapChain)->GetBuffer(index, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture));
    return Deliver(result, texture, out);
}

Result Present(SwapChain* swapChain, uint32_t syncInterval, uint32_t flags)
{
    return N<IDXGISwapChain>(swapChain)->Present(syncInterval, flags);
}

Result SetFullscreenState(SwapChain* swapChain, bool fullscreen)
{
    // The null target leaves the choice of output to DXGI, which goes by where the window is. The
    // switch can fail, so the result matters.
    return N<IDXGISwapChain>(swapChain)->SetFullscreenState(fullscreen ? TRUE : FALSE, nullptr);
}

// ---- device: creating calls

Result CreateTexture2D(Device* device, const TextureDesc& desc, Texture2D** out)
{
    D3D11_TEXTURE2D_DESC native = {};
    native.Width = desc.width;
    native.Height = desc.height;
    native.MipLevels = desc.mipLevels;
    native.ArraySize = desc.arraySize;
    native.Format = static_cast<DXGI_FORMAT>(desc.format);
    native.SampleDesc.Count = desc.sampleCount;
    native.SampleDesc.Quality = desc.sampleQuality;
    native.Usage = static_cast<D3D11_USAGE>(desc.usage);
    native.BindFlags = desc.bindFlags;
    native.CPUAccessFlags = desc.cpuAccessFlags;
    native.MiscFlags = desc.miscFlags;
    ID3D11Texture2D* texture = nullptr;
    // No initial data is passed, so the contents are undefined until something clears, renders to
    // or copies into the texture.
    return Deliver(N<ID3D11Device>(device)->CreateTexture2D(&native, nullptr, &texture), texture, out);
}

namespace {
D3D11_DEPTH_STENCILOP_DESC StencilOp(const StencilOpDesc& op)
{
    // The values are positional: the native structure declares fail, depth-fail, pass and
    // comparison in this order. Three of them share one enum type, so the compiler would not
    // notice a swap.
    return {static_cast<D3D11_STENCIL_OP>(op.failOp), static_cast<D3D11_STENCIL_OP>(op.depthFailOp),
            static_cast<D3D11_STENCIL_OP>(op.passOp), static_cast<D3D11_COMPARISON_FUNC>(op.func)};
}
} // namespace

Result CreateDepthStencilState(Device* device, const DepthStencilDesc& desc, DepthStencilState** out)
{
    D3D11_DEPTH_STENCIL_DESC native = {};
    native.DepthEnable = desc.depthEnable ? TRUE : FALSE;
    native.DepthWriteMask = static_cast<D3D11_DEPTH_WRITE_MASK>(desc.depthWriteMask);
    native.DepthFunc = static_cast<D3D11_COMPARISON_FUNC>(desc.depthFunc);
    native.StencilEnable = desc.stencilEnable ? TRUE : FALSE;
    // The masks limit which stencil bits are compared and written: a read mask of 0x0F compares
    // only the low four bits.
    native.StencilReadMask = desc.stencilReadMask;
    native.StencilWriteMask = desc.stencilWriteMask;
    native.FrontFace = StencilOp(desc.frontFace);
    native.BackFace = StencilOp(desc.backFace);
    ID3D11DepthStencilState* state = nullptr;
    return Deliver(N<ID3D11Device>(device)->CreateDepthStencilState(&native, &state), state, out);
}

Result CreateDepthStencilView(Device* device, Texture2D* texture, const DepthStencilViewDesc& desc,
                              DepthStencilView** out)
{
    D3D11_DEPTH_STENCIL_VIEW_DESC native = {};
    native.Format = static_cast<DXGI_FORMAT>(desc.format);
    native.ViewDimension = static_cast<D3D11_DSV_DIMENSION>(desc.viewDimension);
    native.Flags = desc.flags;
    // The view description holds a union by dimension, and only its Texture2D member is filled. A
    // view dimension that needs array slices would require more fields here.
    native.Texture2D.MipSlice = desc.mipSlice;
    ID3D11DepthStencilView* view = nullptr;
    return Deliver(N<ID3D11Device>(device)->CreateDepthStencilView(N<ID3D11Texture2D>(texture), &native, &view),
                   view, out);
}

Result CreateRenderTargetView(Device* device, Texture2D* texture, RenderTargetView** out)
{
    ID3D11RenderTargetView* view = nullptr;
    // The null description makes a view of mip level 0 in the texture's own format, so a typeless
    // texture cannot be used here.
    return Deliver(N<ID3D11Device>(device)->CreateRenderTargetView(N<ID3D11Texture2D>(texture), nullptr, &view),
                   view, out);
}

Result CreateRasterizerState(Device* device, const RasterizerDesc& desc, RasterizerState** out)
{
    D3D11_RASTERIZER_DESC native = {};
    native.FillMode = static_cast<D3D11_FILL_MODE>(desc.fillMode);
    native.CullMode = static_cast<D3D11_CULL_MODE>(desc.cullMode);
    native.FrontCounterClockwise = desc.frontCounterClockwise ? TRUE : FALSE;
    native.DepthBias = desc.depthBias;
    // The clamp bounds the total depth bias, constant and slope-scaled together; 0 means no
    // clamping.
    native.DepthBiasClamp = desc.depthBiasClamp;
    native.SlopeScaledDepthBias = desc.slopeScaledDepthBias;
    native.DepthClipEnable = desc.depthClipEnable ? TRUE : FALSE;
    native.ScissorEnable = desc.scissorEnable ? TRUE : FALSE;
    native.MultisampleEnable = desc.multisampleEnable ? TRUE : FALSE;
    native.AntialiasedLineEnable = desc.antialiasedLineEnable ? TRUE : FALSE;
    ID3D11RasterizerState* state = nullptr;
    return Deliver(N<ID3D11Device>(device)->CreateRasterizerState(&native, &state), state, out);
}

Result CreateBlendState(Device* device, const BlendDesc& desc, BlendState** out)
{
    D3D11_BLEND_DESC native = {};
    native.AlphaToCoverageEnable = desc.alphaToCoverage ? TRUE : FALSE;
    native.IndependentBlendEnable = desc.independentBlend ? TRUE : FALSE;
    // Only the first of eight target entries is filled. With independent blending off, Direct3D
    // applies entry 0 to all bound targets and ignores the others.
    D3D11_RENDER_TARGET_BLEND_DESC& target = native.RenderTarget[0];
    target.BlendEnable = desc.target0.blendEnable ? TRUE : FALSE;
    target.SrcBlend = static_cast<D3D11_BLEND>(desc.target0.srcBlend);
    target.DestBlend = static_cast<D3D11_BLEND>(desc.target0.destBlend);
    target.BlendOp = static_cast<D3D11_BLEND_OP>(desc.target0.blendOp);
    target.SrcBlendAlpha = static_cast<D3D11_BLEND>(desc.target0.srcBlendAlpha);
    target.DestBlendAlpha = static_cast<D3D11_BLEND>(desc.target0.destBlendAlpha);
    target.BlendOpAlpha = static_cast<D3D11_BLEND_OP>(desc.target0.blendOpAlpha);
    target.RenderTargetWriteMask = desc.target0.writeMask;
    ID3D11BlendState* state = nullptr;
    return Deliver(N<ID3D11Device>(device)->CreateBlendState(&native, &state), state, out);
}

Result CreateBuffer(Device* device, const BufferDesc& desc, Buffer** out)
{
    D3D11_BUFFER_DESC native = {};
    // The size is passed on unrounded. Direct3D requires a constant buffer's size to be a multiple
    // of 16, so 20 bytes of data need a 32-byte buffer.
    native.ByteWidth = desc.byteWidth;
    native.Usage = static_cast<D3D11_USAGE>(desc.usage);
    native.BindFlags = desc.bindFlags;
    native.CPUAccessFlags = desc.cpuAccessFlags;
    native.MiscFlags = desc.miscFlags;
    native.StructureByteStride = desc.structureByteStride;
    ID3D11Buffer* buffer = nullptr;
    // No initial data is given. Direct3D rejects an immutable buffer created this way, since it
    // could never be filled.
    return Deliver(N<ID3D11Device>(device)->CreateBuffer(&native, nullptr, &buffer), buffer, out);
}

Result CreateVertexShader(Device* device, const void* code, size_t size, VertexShader** out)
{
    ID3D11VertexShader* shader = nullptr;
    // The code is compiled bytecode, such as BlobData and BlobSize give. The null means no class
    // linkage.
    return Deliver(N<ID3D11Device>(device)->CreateVertexShader(code, size, nullptr, &shader), shader, out);
}

Result CreatePixelShader(Device* device, const void* code, size_t size, PixelShader** out)
{
    ID3D11PixelShader* shader = nullptr;
    return Deliver(N<ID3D11Device>(device)->CreatePixelShader(code, size, nullptr, &shader), shader, out);
}

Result CreateInputLayout(Device* device, const InputElement* elements, uint32_t count, const void* code, size_t size,
                         InputLayout** out)
{
    // The native array is needed only during the call. The semantic names are copied as pointers,
    // so the caller's strings must stay alive until the layout has been created.
    std::vector<D3D11_INPUT_ELEMENT_DESC> native(count);
    for (uint32_t i = 0; i < count; ++i) {
        native[i].SemanticName = elements[i].semanticName;
        native[i].SemanticIndex = elements[i].semanticIndex;
        native[i].Format = static_cast<DXGI_FORMAT>(elements[i].format);
        native[i].InputSlot = elements[i].inputSlot;
        native[i].AlignedByteOffset = elements[i].alignedByteOffset;
        // The value is cast directly to the native classification: 0 is per-vertex data and 1
        // per-instance data. For per-vertex elements Direct3D requires a step rate of 0.
        native[i].InputSlotClass = static_cast<D3D11_INPUT_CLASSIFICATION>(elements[i].perInstance);
        native[i].InstanceDataStepRate = elements[i].instanceDataStepRate;
    }
    ID3D11InputLayout* layout = nullptr;
    // Here the code is the bytecode of a vertex shader. Direct3D checks the elements against its
    // input signature, and the layout fits other shaders with the same input signature too.
    return Deliver(N<ID3D11Device>(device)->CreateInputLayout(native.data(), count, code, size, &layout), layout, out);
}

// ---- shader compiler

Result CompileShaderFromFile(const char16_t* path, const char* entryPoint, const char* profile, Blob** out)
{
    ID3DBlob* code = nullptr;
    // The nulls mean no macros and no include handler, so a source with an #include directive does
    // not compile. The last null drops the compiler's messages: callers get only the result code.
    const HRESULT result =
        D3DCompileFromFile(win32::Wide(path), nullptr, nullptr, entryPoint, profile, 0, 0, &code, nullptr);
    if (FAILED(result)) {
        ReleaseNative(code);
        return result;
    }
    *out = O<Blob>(code);
    return result;
}

// The pointer belongs to the blob and is valid only until the blob is released.
const void* BlobData(Blob* blob) { return N<ID3DBlob>(blob)->GetBufferPointer(); }
size_t BlobSize(Blob* blob) { return N<ID3DBlob>(blob)->GetBufferSize(); }

// ---- immediate context

void OMSetRenderTargets(Context* context, RenderTargetView* target, DepthStencilView* depth)
{
    // Direct3D takes an array, so the single target is wrapped in one. A null target leaves slot 0
    // empty, which suits a pass that writes depth only.
    ID3D11RenderTargetView* targets[1] = {N<ID3D11RenderTargetView>(target)};
    N<ID3D11DeviceContext>(context)->OMSetRenderTargets(1, targets, N<ID3D11DepthStencilView>(depth));
}

void OMSetDepthStencilState(Context* context, DepthStencilState* state, uint32_t stencilRef)
{
    N<ID3D11DeviceContext>(context)->OMSetDepthStencilState(N<ID3D11DepthStencilState>(state), stencilRef);
}

void OMSetBlendState(Context* context, BlendState* state, const float* blendFactor, uint32_t sampleMask)
{
    // A null blend factor counts as 1 in all four channels, and a null state restores the default
    // blending.
    N<ID3D11DeviceContext>(context)->OMSetBlendState(N<ID3D11BlendState>(state), blendFactor, sampleMask);
}

void RSSetViewport(Context* context, const Viewport& viewport)
{
    // The order of the values must follow the native declaration: all six are floats, so a swap
    // would compile.
    const D3D11_VIEWPORT native = {viewport.topLeftX, viewport.topLeftY, viewport.width,
                                   viewport.height,   viewport.minDepth, viewport.maxDepth};
    N<ID3D11DeviceContext>(context)->RSSetViewports(1, &native);
}

void IASetVertexBuffer(Context* context, uint32_t slot, Buffer* buffer, uint32_t stride, uint32_t offset)
{
    // Buffer, stride and offset are parallel one-element arrays for the same slot; vertex buffers
    // in other slots stay bound.
    ID3D11Buffer* buffers[1] = {N<ID3D11Buffer>(buffer)};
    const UINT strides[1] = {stride};
    const UINT offsets[1] = {offset};
    N<ID3D11DeviceContext>(context)->IASetVertexBuffers(slot, 1, buffers, strides, offsets);
}

void IASetIndexBuffer(Context* context, Buffer* buffer, Format format, uint32_t offset)
{
    // Direct3D accepts only 16-bit or 32-bit unsigned integer formats for indices. The offset is
    // in bytes, not indices.
    N<ID3D11DeviceContext>(context)->IASetIndexBuffer(N<ID3D11Buffer>(buffer), static_cast<DXGI_FORMAT>(format),
                                                      offset);
}

void IASetInputLayout(Context* context, InputLayout* layout)
{
    N<ID3D11DeviceContext>(context)->IASetInputLayout(N<ID3D11InputLayout>(layout));
}

void IASetPrimitiveTopology(Context* context, Topology topology)
{
    N<ID3D11DeviceContext>(context)->IASetPrimitiveTopology(static_cast<D3D11_PRIMITIVE_TOPOLOGY>(topology));
}

void VSSetConstantBuffer(Context* context, uint32_t slot, Buffer* buffer)
{
    // Binds for the vertex stage only; the pixel shader does not see this buffer.
    ID3D11Buffer* buffers[1] = {N<ID3D11Buffer>(buffer)};
    N<ID3D11DeviceContext>(context)->VSSetConstantBuffers(slot, 1, buffers);
}

void VSSetShader(Context* context, VertexShader* shader)
{
    N<ID3D11DeviceContext>(context)->VSSetShader(N<ID3D11VertexShader>(shader), nullptr, 0);
}
void PSSetShader(Context* context, PixelShader* shader)
{
    N<ID3D11DeviceContext>(context)->PSSetShader(N<ID3D11PixelShader>(shader), nullptr, 0);
}
// A null shader switches the stage off, here and in the other shader setters.
void GSSetShader(Context* context, GeometryShader* shader)
{
    N<ID3D11DeviceContext>(context)->GSSetShader(N<ID3D11GeometryShader>(shader), nullptr, 0);
}
void HSSetShader(Context* context, HullShader* shader)
{
    N<ID3D11DeviceContext>(context)->HSSetShader(N<ID3D11HullShader>(shader), nullptr, 0);
}
void DSSetShader(Context* context, DomainShader* shader)
{
    N<ID3D11DeviceContext>(context)->DSSetShader(N<ID3D11DomainShader>(shader), nullptr, 0);
}
void CSSetShader(Context* context, ComputeShader* shader)
{
    N<ID3D11DeviceContext>(context)->CSSetShader(N<ID3D11ComputeShader>(shader), nullptr, 0);
}

Result Map(Context* context, Buffer* buffer, MapType type, void** data)
{
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Subresource 0 is the whole buffer. Flags of 0 let the call wait while the GPU still uses the
    // buffer, instead of returning an error at once.
    const HRESULT result =
        N<ID3D11DeviceContext>(context)->Map(N<ID3D11Buffer>(buffer), 0, static_cast<D3D11_MAP>(type), 0, &mapped);
    // The pitches in the mapped structure are dropped, as a buffer has no rows. The pointer is
    // valid until Unmap, which must come before the GPU uses the buffer.
    if (SUCCEEDED(result))
        *data = mapped.pData;
    return result;
}

void Unmap(Context* context, Buffer* buffer) { N<ID3D11DeviceContext>(context)->Unmap(N<ID3D11Buffer>(buffer), 0); }

void ClearRenderTargetView(Context* context, RenderTargetView* target, const float rgba[4])
{
    N<ID3D11DeviceContext>(context)->ClearRenderTargetView(N<ID3D11RenderTargetView>(target), rgba);
}

void ClearDepthStencilView(Context* context, DepthStencilView* depth, uint32_t clearFlags, float depthValue,
                           uint8_t stencilValue)
{
    // The flags select depth, stencil or both; the value for a part that is not selected is
    // ignored.
    N<ID3D11DeviceContext>(context)->ClearDepthStencilView(N<ID3D11DepthStencilView>(depth), clearFlags, depthValue,
                                                           stencilValue);
}

void Draw(Context* context, uint32_t vertexCount, uint32_t startVertex)
{
    N<ID3D11DeviceContext>(context)->Draw(vertexCount, startVertex);
}

void DrawIndexed(Context* context, uint32_t indexCount, uint32_t startIndex, int32_t baseVertex)
{
    // baseVertex is added to each index before the vertex is fetched: index 5 with base 100 reads
    // vertex 105. It may be negative.
    N<ID3D11DeviceContext>(context)->DrawIndexed(indexCount, startIndex, baseVertex);
}

// ---- releases

void Release(Factory* o) { ReleaseNative(N<IDXGIFactory>(o)); }
// Overload resolution picks the native interface from the opaque type. Each call gives up one
// reference and accepts null; the object lives on while others still hold it.
void Release(Adapter* o) { ReleaseNative(N<IDXGIAdapter>(o)); }
void Release(Output* o) { ReleaseNative(N<IDXGIOutput>(o)); }
// This drops the caller's reference only; the one in deviceAtExit keeps the device alive until
// FinishGraphicsWork.
void Release(Device* o) { ReleaseNative(N<ID3D11Device>(o)); }
void Release(Context* o) { ReleaseNative(N<ID3D11DeviceContext>(o)); }
void Release(SwapChain* o) { ReleaseNative(N<IDXGISwapChain>(o)); }
void Release(Texture2D* o) { ReleaseNative(N<ID3D11Texture2D>(o)); }
void Release(Blob* o) { ReleaseNative(N<ID3DBlob>(o)); }
void Release(RenderTargetView* o) { ReleaseNative(N<ID3D11RenderTargetView>(o)); }
void Release(DepthStencilView* o) { ReleaseNative(N<ID3D11DepthStencilView>(o)); }
void Release(DepthStencilState* o) { ReleaseNative(N<ID3D11DepthStencilState>(o)); }
void Release(RasterizerState* o) { ReleaseNative(N<ID3D11RasterizerState>(o)); }
void Release(BlendState* o) { ReleaseNative(N<ID3D11BlendState>(o)); }
void Release(Buffer* o) { ReleaseNative(N<ID3D11Buffer>(o)); }
void Release(InputLayout* o) { ReleaseNative(N<ID3D11InputLayout>(o)); }
void Release(VertexShader* o) { ReleaseNative(N<ID3D11VertexShader>(o)); }
void Release(PixelShader* o) { ReleaseNative(N<ID3D11PixelShader>(o)); }

} // namespace gfx

void win32::FinishGraphicsWork()
{
    // Nothing to do when no device was created or when this has already run.
    if (!win32::state.deviceAtExit)
        return;
    ID3D11DeviceContext* context = nullptr;
    // Adds a reference to the context, which is released below on every path.
    win32::state.deviceAtExit->GetImmediateContext(&context);
    const D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT, 0};
    ID3D11Query* query = nullptr;
    if (context && SUCCEEDED(win32::state.deviceAtExit->CreateQuery(&desc, &query))) {
        // The event is signalled once everything issued before it has been carried out; asking
        // without D3D11_ASYNC_GETDATA_DONOTFLUSH also hands the queue to the driver. Bounded, so
        // a driver that never answers cannot keep the process from ending.
        context->End(query);
        BOOL done = FALSE;
        // The limit is 10000 ms, or ten seconds, on a 64-bit tick count that does not wrap in
        // practice.
        const ULONGLONG giveUp = GetTickCount64() + 10000;
        // S_FALSE means not finished yet. S_OK ends the loop, and so does an error such as a
        // removed device. Sleeping between polls keeps the wait from occupying a core.
        while (context->GetData(query, &done, sizeof done, 0) == S_FALSE && GetTickCount64() < giveUp)
            Sleep(1);
        query->Release();
    }
    ReleaseNative(context);
    win32::state.deviceAtExit->Release();
    // Cleared so that a second call returns at the top instead of releasing the device twice.
    win32::state.deviceAtExit = nullptr;
}
