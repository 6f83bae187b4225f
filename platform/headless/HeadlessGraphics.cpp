// Graphics contract (platform/Graphics.h) on the headless machine, all but the shader compiler:
// display system, device, swap chain, states, buffers and the immediate context. Every call is
// recorded; draws snapshot what they read.
#include "platform/headless/HeadlessGraphicsState.h"
#include <algorithm>
#include <cstring>

using namespace headless::detail;

namespace {

constexpr Result kNotFound = static_cast<Result>(0x887A0002u);   // DXGI_ERROR_NOT_FOUND

// The common shape of every creating call: a chosen failure, or a new recorded object.
template <typename T>
Result Create(std::string_view op, T** out, T*& made)
{
    // An armed failure is taken before the output pointer is looked at. On either failing path
    // both the output and made stay unwritten, which is why callers start made at null and test it
    // before filling in a description.
    if (auto failure = headless::TakeFailure(op)) {
        RecordCall(op, nullptr, static_cast<uint32_t>(*failure));
        return *failure;
    }
    if (!out) {
        RecordCall(op, nullptr, static_cast<uint32_t>(kInvalidArgument));
        return kInvalidArgument;
    }
    // The operation name doubles as the object's kind. It is kept as a view, so it must outlive
    // the object, as a string literal does.
    made = NewObject<T>(op);
    *out = made;
    RecordCall(op, made);
    return 0;
}

// Releasing only sets a mark; there is no reference count and the memory stays. A second release
// is recorded again, while a null pointer leaves no record.
template <typename T>
void ReleaseObject(T* object)
{
    if (!object)
        return;
    RecordCall("Release", object);
    object->released = true;
}

} // namespace

namespace gfx {

// ---- display system

Result CreateFactory(Factory** out)
{
    Factory* made = nullptr;
    return Create("CreateFactory", out, made);
}

Result EnumAdapters(Factory*, uint32_t index, Adapter** out)
{
    Adapter* made = nullptr;
    // The machine has a single adapter. An enumeration loop ends here at index 1, and that last
    // call is neither recorded nor counted towards an armed failure.
    if (index > 0)
        return kNotFound;
    return Create("EnumAdapters", out, made);
}

Result EnumOutputs(Adapter*, uint32_t index, Output** out)
{
    Output* made = nullptr;
    // As with the adapters, only index 0 exists, and asking past it leaves no record.
    if (index > 0)
        return kNotFound;
    return Create("EnumOutputs", out, made);
}

// Meant to be called twice: with null modes it reports how many modes match, then with an array it
// fills it, taking the incoming count as the capacity.
Result GetDisplayModeList(Output* output, Format format, uint32_t flags, uint32_t* count, DisplayMode* modes)
{
    // Recorded ahead of the failure test, so a failing call appears too, but without its result
    // code. Flags fill the upper 32 bits and the format the lower: flags 2 with format 28 gives
    // 0x20000001C.
    RecordCall("GetDisplayModeList", output, (uint64_t(flags) << 32) | uint32_t(format));
    if (auto failure = headless::TakeFailure("GetDisplayModeList"))
        return *failure;
    if (!count)
        return kInvalidArgument;
    std::vector<DisplayMode> matching;
    for (const DisplayMode& mode : gpu().machine.displayModes)
        if (mode.format == format)
            matching.push_back(mode);
    if (!modes) {
        *count = static_cast<uint32_t>(matching.size());
        return 0;
    }
    // Never copies more than the caller has room for. With 3 matches and a count of 2, two modes
    // are copied, the count stays 2 and the "more data" code is returned.
    const uint32_t n = std::min<uint32_t>(*count, static_cast<uint32_t>(matching.size()));
    std::copy_n(matching.begin(), n, modes);
    *count = n;
    return n < matching.size() ? static_cast<Result>(0x887A0003u) : 0;   // DXGI_ERROR_MORE_DATA
}

Result GetDedicatedVideoMemory(Adapter* adapter, uint64_t* bytes)
{
    RecordCall("GetDedicatedVideoMemory", adapter);
    if (auto failure = headless::TakeFailure("GetDedicatedVideoMemory"))
        return *failure;
    *bytes = gpu().machine.dedicatedVideoMemory;
    return 0;
}

// ---- device and swap chain

Result CreateDeviceAndSwapChain(const DeviceDesc& deviceDesc, const SwapChainDesc& swapChainDesc,
                                Device** outDevice, Context** outContext, SwapChain** outSwapChain)
{
    Device* device = nullptr;
    // One operation name covers all the objects made here, so a single armed failure stops the
    // whole group and a single creating call is recorded. The context, swap chain and back buffer
    // below are made without records of their own.
    const Result result = Create("CreateDeviceAndSwapChain", outDevice, device);
    if (Failed(result))
        return result;
    device->desc = deviceDesc;
    gpu().lastDevice = device;
    SwapChain* swapChain = NewObject<SwapChain>("SwapChain");
    swapChain->desc = swapChainDesc;
    // Only the starting value; SetFullscreenState changes it later and leaves desc.windowed as it
    // was.
    swapChain->fullscreen = !swapChainDesc.windowed;
    swapChain->backBuffer = NewObject<Texture2D>("BackBuffer");
    // The back buffer takes its size, format and sampling from the swap chain, so the texture
    // handed out by GetSwapChainBuffer describes itself like one from CreateTexture2D.
    swapChain->backBuffer->desc = {swapChainDesc.width, swapChainDesc.height, 1, 1, swapChainDesc.format,
                                   swapChainDesc.sampleCount, swapChainDesc.sampleQuality,
                                   Usage::Default, kBindRenderTarget, 0, 0};
    *outContext = NewObject<Context>("Context");
    *outSwapChain = swapChain;
    return 0;
}

Result GetSwapChainBuffer(SwapChain* swapChain, uint32_t index, Texture2D** out)
{
    RecordCall("GetSwapChainBuffer", swapChain, index);
    if (auto failure = headless::TakeFailure("GetSwapChainBuffer"))
        return *failure;
    // Buffer 0 is the only one. Each successful call returns the same texture, so releasing it
    // marks the swap chain's own back buffer as released.
    if (!swapChain || index != 0)
        return kInvalidArgument;
    *out = swapChain->backBuffer;
    return 0;
}

Result Present(SwapChain* swapChain, uint32_t syncInterval, uint32_t flags)
{
    // The flags sit above the sync interval in the recorded value, so an interval of 1 without
    // flags is recorded as plain 1.
    RecordCall("Present", swapChain, (uint64_t(flags) << 32) | syncInterval);
    if (auto failure = headless::TakeFailure("Present"))
        return *failure;
    return 0;
}

Result SetFullscreenState(SwapChain* swapChain, bool fullscreen)
{
    RecordCall("SetFullscreenState", swapChain, fullscreen);
    // A failed switch returns before the swap chain's fullscreen flag is touched, so the old mode
    // stands.
    if (auto failure = headless::TakeFailure("SetFullscreenState"))
        return *failure;
    if (swapChain)
        swapChain->fullscreen = fullscreen;
    return 0;
}

// ---- device: creating calls

Result CreateTexture2D(Device*, const TextureDesc& desc, Texture2D** out)
{
    Texture2D* made = nullptr;
    const Result result = Create("CreateTexture2D", out, made);
    // made is null after any failure, so the description is stored only for an object that exists.
    // The creating calls below follow the same pattern.
    if (made)
        made->desc = desc;
    return result;
}

Result CreateDepthStencilState(Device*, const DepthStencilDesc& desc, DepthStencilState** out)
{
    DepthStencilState* made = nullptr;
    const Result result = Create("CreateDepthStencilState", out, made);
    if (made)
        made->desc = desc;
    return result;
}

Result CreateDepthStencilView(Device*, Texture2D* texture, const DepthStencilViewDesc& desc, DepthStencilView** out)
{
    DepthStencilView* made = nullptr;
    const Result result = Create("CreateDepthStencilView", out, made);
    if (made) {
        made->desc = desc;
        // The view keeps a plain pointer to its texture. It stays readable after the texture is
        // released, since pooled objects are not freed.
        made->texture = texture;
    }
    return result;
}

Result CreateRenderTargetView(Device*, Texture2D* texture, RenderTargetView** out)
{
    RenderTargetView* made = nullptr;
    const Result result = Create("CreateRenderTargetView", out, made);
    if (made)
        made->texture = texture;
    return result;
}

Result CreateRasterizerState(Device*, const RasterizerDesc& desc, RasterizerState** out)
{
    RasterizerState* made = nullptr;
    const Result result = Create("CreateRasterizerState", out, made);
    if (made)
        made->desc = desc;
    return result;
}

Result CreateBlendState(Device*, const BlendDesc& desc, BlendState** out)
{
    BlendState* made = nullptr;
    const Result result = Create("CreateBlendState", out, made);
    if (made)
        made->desc = desc;
    return result;
}

Result CreateBuffer(Device*, const BufferDesc& desc, Buffer** out)
{
    Buffer* made = nullptr;
    const Result result = Create("CreateBuffer", out, made);
    if (made) {
        made->desc = desc;
        // The storage is allocated here at full size and zeroed, so a buffer that was never mapped
        // reads as zeros. Map hands out a pointer straight into it, so the vector must not be
        // resized while mapped.
        made->data.assign(desc.byteWidth, 0);
    }
    return result;
}

// ---- immediate context

void OMSetRenderTargets(Context* context, RenderTargetView* target, DepthStencilView* depth)
{
    // A record holds one object pointer, so the target takes that place and the depth view's
    // address goes into the value.
    RecordCall("OMSetRenderTargets", target, reinterpret_cast<uintptr_t>(depth));
    (void)context;
    gpu().pipeline.target = target;
    gpu().pipeline.depth = depth;
}

void OMSetDepthStencilState(Context*, DepthStencilState* state, uint32_t stencilRef)
{
    RecordCall("OMSetDepthStencilState", state, stencilRef);
    gpu().pipeline.depthState = state;
    gpu().pipeline.stencilRef = stencilRef;
}

void OMSetBlendState(Context*, BlendState* state, const float* blendFactor, uint32_t sampleMask)
{
    // A null blend factor is recorded as four times -1, which tells it apart from an explicit
    // factor of zeros. Factor and sample mask live only in this record; the pipeline keeps just
    // the state object.
    RecordCall("OMSetBlendState", state, sampleMask,
               blendFactor ? std::array<float, 4>{blendFactor[0], blendFactor[1], blendFactor[2], blendFactor[3]}
                           : std::array<float, 4>{-1, -1, -1, -1});
    gpu().pipeline.blend = state;
}

void RSSetViewport(Context*, const Viewport& viewport)
{
    RecordCall("RSSetViewport", nullptr, 0, {viewport.topLeftX, viewport.topLeftY, viewport.width, viewport.height});
    gpu().pipeline.viewport = viewport;
}

void IASetVertexBuffer(Context*, uint32_t slot, Buffer* buffer, uint32_t stride, uint32_t offset)
{
    RecordCall("IASetVertexBuffer", buffer, (uint64_t(slot) << 32) | stride);
    // Only slot 0 is tracked for draws. A binding to another slot is still recorded, with the slot
    // in the upper half: slot 1 and stride 20 give 0x100000014.
    if (slot != 0)
        return;
    gpu().pipeline.vertexBuffer = buffer;
    gpu().pipeline.stride = stride;
    gpu().pipeline.vertexOffset = offset;
}

void IASetIndexBuffer(Context*, Buffer* buffer, Format format, uint32_t offset)
{
    // The offset is kept in the call record alone; the pipeline holds the buffer and its format.
    RecordCall("IASetIndexBuffer", buffer, (uint64_t(offset) << 32) | uint32_t(format));
    gpu().pipeline.indexBuffer = buffer;
    gpu().pipeline.indexFormat = format;
}

void IASetInputLayout(Context*, InputLayout* layout)
{
    RecordCall("IASetInputLayout", layout);
    gpu().pipeline.layout = layout;
}

void IASetPrimitiveTopology(Context*, Topology topology)
{
    RecordCall("IASetPrimitiveTopology", nullptr, uint32_t(topology));
    gpu().pipeline.topology = topology;
}

void VSSetConstantBuffer(Context*, uint32_t slot, Buffer* buffer)
{
    RecordCall("VSSetConstantBuffer", buffer, slot);
    // Other slots are recorded but leave the tracked constants alone.
    if (slot == 0)
        gpu().pipeline.constants = buffer;
}

void VSSetShader(Context*, VertexShader* shader)
{
    RecordCall("VSSetShader", shader);
    gpu().pipeline.vs = shader;
}

void PSSetShader(Context*, PixelShader* shader)
{
    RecordCall("PSSetShader", shader);
    gpu().pipeline.ps = shader;
}

void GSSetShader(Context*, GeometryShader* shader)
{
    RecordCall("GSSetShader", shader);
    // Assigns the flag afresh, while the hull, domain and compute calls can only turn it on. Code
    // that clears all four stages therefore has to call this one first; a null hull shader alone
    // does not clear the flag.
    gpu().pipeline.otherStages = shader != nullptr;
}
void HSSetShader(Context*, HullShader* shader)
{
    RecordCall("HSSetShader", shader);
    gpu().pipeline.otherStages = gpu().pipeline.otherStages || shader != nullptr;
}
void DSSetShader(Context*, DomainShader* shader)
{
    RecordCall("DSSetShader", shader);
    gpu().pipeline.otherStages = gpu().pipeline.otherStages || shader != nullptr;
}
void CSSetShader(Context*, ComputeShader* shader)
{
    RecordCall("CSSetShader", shader);
    gpu().pipeline.otherStages = gpu().pipeline.otherStages || shader != nullptr;
}

Result Map(Context*, Buffer* buffer, MapType type, void** data)
{
    RecordCall("Map", buffer, uint32_t(type));
    if (auto failure = headless::TakeFailure("Map"))
        return *failure;
    // Only a discarding write to a dynamic buffer is accepted. A refused call is already recorded,
    // but leaves the mapped flag and the caller's pointer alone.
    if (!buffer || !data || type != MapType::WriteDiscard || buffer->desc.usage != Usage::Dynamic)
        return kInvalidArgument;
    // Nothing is wiped on a discard: the old bytes remain until the caller overwrites them through
    // the pointer, which writes directly into the buffer's storage.
    buffer->mapped = true;
    *data = buffer->data.data();
    return 0;
}

void Unmap(Context*, Buffer* buffer)
{
    RecordCall("Unmap", buffer);
    if (buffer)
        buffer->mapped = false;
}

void ClearRenderTargetView(Context*, RenderTargetView* target, const float rgba[4])
{
    // A frame starts here: in LastFrame mode the records of the previous one are dropped.
    gpu().Keep();
    // Must follow Keep, or the clear would be dropped together with the previous frame's records.
    RecordCall("ClearRenderTargetView", target, 0, {rgba[0], rgba[1], rgba[2], rgba[3]});
}

void ClearDepthStencilView(Context*, DepthStencilView* depth, uint32_t clearFlags, float depthValue, uint8_t stencilValue)
{
    // The stencil value travels as a float beside the depth; its range of 0 to 255 converts
    // exactly.
    RecordCall("ClearDepthStencilView", depth, clearFlags, {depthValue, float(stencilValue), 0, 0});
}

} // namespace gfx

namespace headless::detail {
void RecordDraw(bool indexed, uint32_t count, uint32_t start, int32_t baseVertex);
}

namespace gfx {

void Draw(Context*, uint32_t vertexCount, uint32_t startVertex)
{
    // A plain draw has no base vertex, so 0 is passed. The bindings it depends on come from the
    // shared pipeline, so they must be set before this call.
    headless::detail::RecordDraw(false, vertexCount, startVertex, 0);
}

void DrawIndexed(Context*, uint32_t indexCount, uint32_t startIndex, int32_t baseVertex)
{
    headless::detail::RecordDraw(true, indexCount, startIndex, baseVertex);
}

// ---- releases

void Release(Factory* o) { ReleaseObject(o); }
// The overloads share one template. Because released objects stay in memory, the order of releases
// does not matter for memory, and a pointer still bound in the pipeline can still be read.
void Release(Adapter* o) { ReleaseObject(o); }
void Release(Output* o) { ReleaseObject(o); }
void Release(Device* o) { ReleaseObject(o); }
void Release(Context* o) { ReleaseObject(o); }
void Release(SwapChain* o) { ReleaseObject(o); }
void Release(Texture2D* o) { ReleaseObject(o); }
void Release(Blob* o) { ReleaseObject(o); }
void Release(RenderTargetView* o) { ReleaseObject(o); }
void Release(DepthStencilView* o) { ReleaseObject(o); }
void Release(DepthStencilState* o) { ReleaseObject(o); }
void Release(RasterizerState* o) { ReleaseObject(o); }
void Release(BlendState* o) { ReleaseObject(o); }
void Release(Buffer* o) { ReleaseObject(o); }
void Release(InputLayout* o) { ReleaseObject(o); }
void Release(VertexShader* o) { ReleaseObject(o); }
void Release(PixelShader* o) { ReleaseObject(o); }
void Release(FontFactory* o) { ReleaseObject(o); }
void Release(Font* o) { ReleaseObject(o); }

} // namespace gfx
