#pragma once
// Internal state of the headless graphics device, shared by its files.
#include "platform/headless/HeadlessState.h"
#include "platform/headless/RecordedCalls.h"
#include <deque>
#include <memory>
#include <string>

namespace headless::detail {

// Every platform object. Objects are never freed while the process runs, so a program that
// releases its objects after a Reset touches valid memory.
struct GpuObject {
    std::string_view kind;
    bool released = false;
    virtual ~GpuObject() = default;
};

struct Recorder;
Recorder& gpu();

// With nothing to record (recordingNothing) a call costs one test of a flag.
void KeepCall(std::string_view op, const void* object, uint64_t value, std::array<float, 4> floats);
inline void RecordCall(std::string_view op, const void* object, uint64_t value = 0, std::array<float, 4> floats = {})
{
    if (!recordingNothing)
        KeepCall(op, object, value, floats);
}

} // namespace headless::detail

namespace gfx {
using headless::detail::GpuObject;
struct Factory : GpuObject {};
struct Adapter : GpuObject {};
struct Output : GpuObject {};
struct Device : GpuObject { DeviceDesc desc{}; };
struct Context : GpuObject {};
struct SwapChain : GpuObject { SwapChainDesc desc{}; bool fullscreen = false; Texture2D* backBuffer = nullptr; };
struct Texture2D : GpuObject { TextureDesc desc{}; };
struct RenderTargetView : GpuObject { const Texture2D* texture = nullptr; };
struct DepthStencilView : GpuObject { DepthStencilViewDesc desc{}; const Texture2D* texture = nullptr; };
struct DepthStencilState : GpuObject { DepthStencilDesc desc{}; };
struct RasterizerState : GpuObject { RasterizerDesc desc{}; };
struct BlendState : GpuObject { BlendDesc desc{}; };
struct Buffer : GpuObject { BufferDesc desc{}; std::vector<uint8_t> data; bool mapped = false; };
struct Blob : GpuObject { std::string bytes; };
struct InputLayout : GpuObject { std::string program; std::vector<InputElement> elements; std::deque<std::string> names; };
struct VertexShader : GpuObject { std::string program; };
struct PixelShader : GpuObject { std::string program; };
struct GeometryShader : GpuObject {};
struct HullShader : GpuObject {};
struct DomainShader : GpuObject {};
struct ComputeShader : GpuObject {};
struct FontFactory : GpuObject {};
struct Font : GpuObject { std::u16string family; };
} // namespace gfx

namespace headless::detail {

struct Pipeline {
    gfx::RenderTargetView* target = nullptr;
    gfx::DepthStencilView* depth = nullptr;
    gfx::DepthStencilState* depthState = nullptr;
    uint32_t stencilRef = 0;
    gfx::BlendState* blend = nullptr;
    gfx::Viewport viewport{};
    gfx::Buffer* vertexBuffer = nullptr;
    uint32_t stride = 0, vertexOffset = 0;
    gfx::Buffer* indexBuffer = nullptr;
    gfx::Format indexFormat = gfx::Format::Unknown;
    gfx::InputLayout* layout = nullptr;
    gfx::Topology topology = gfx::Topology::Undefined;
    gfx::Buffer* constants = nullptr;
    gfx::VertexShader* vs = nullptr;
    gfx::PixelShader* ps = nullptr;
    bool otherStages = false;
};

struct Recorder {
    Recorder();

    GraphicsMachine machine;
    std::map<std::u16string, std::string> files;
    Recording mode = Recording::Everything;
    Pipeline pipeline;
    const gfx::Device* lastDevice = nullptr;

    std::vector<CallRecord> calls;
    std::vector<DrawRecord> draws;
    std::vector<TextRecord> texts;
    std::vector<Vertex> vertexArena;
    std::vector<uint32_t> indexArena;
    std::vector<float> constantArena;
    std::vector<char16_t> textArena;
    int recordedFrame = -1;

    // The text drawer's own objects, which it leaves bound.
    gfx::Buffer* textVertexBuffer = nullptr;
    gfx::VertexShader* textVertexShader = nullptr;
    gfx::PixelShader* textPixelShader = nullptr;
    gfx::InputLayout* textLayout = nullptr;

    // Starts a new frame's records when LastFrame keeps only one; false when nothing is kept.
    bool Keep();
};

template <typename T>
T* NewObject(std::string_view kind)
{
    static std::deque<std::unique_ptr<GpuObject>> pool;   // lives until the process ends
    auto object = std::make_unique<T>();
    object->kind = kind;
    T* raw = object.get();
    pool.push_back(std::move(object));
    return raw;
}

} // namespace headless::detail
