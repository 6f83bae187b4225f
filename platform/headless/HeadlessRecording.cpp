// The headless graphics device's recorder and what tests read from it (RecordedCalls.h).
#include "platform/headless/HeadlessGraphicsState.h"
#include "platform/portable/RegularFile.h"
#include <algorithm>
#include <cstring>

#ifndef GLIMMERFEN_SOURCE_DIR
// Without a directory from the build, the shaders are looked for under the current working
// directory.
#define GLIMMERFEN_SOURCE_DIR "."
#endif

namespace headless::detail {

namespace {
std::string ReadSourceFile(const char* name)
{
    // Anything but a readable regular file leaves the shader empty, which fails to compile.
    std::string text;
    int error = 0;
    ReadRegularFile(std::string(GLIMMERFEN_SOURCE_DIR) + "/Shaders/" + name, text, error);
    return text;
}
} // namespace

Recorder::Recorder()
{
    machine.displayModes = {{1920, 1080, 60, 1, gfx::Format::R8G8B8A8Unorm, 0, 0}};
    machine.dedicatedVideoMemory = 512ull << 20;
    machine.fontFamilies = {u"Arial", u"Courier"};
    // The keys have the form .\Shaders\main.hlsl, and compiling looks them up by exact match.
    // Widening character by character is enough because these names are plain ASCII.
    for (const char* name : {"main", "test", "plain"}) {
        std::u16string path = u".\\Shaders\\";
        for (const char* c = name; *c; ++c)
            path += static_cast<char16_t>(*c);
        path += u".hlsl";
        files[path] = ReadSourceFile((std::string(name) + ".hlsl").c_str());
    }
    // Room for a few frames of the program's ~130 draws before anything grows.
    calls.reserve(4096);
    draws.reserve(1024);
    vertexArena.reserve(16384);
    indexArena.reserve(16384);
    // Each draw takes 52 floats, so this holds the constants of 1024 draws, matching the room
    // reserved for draws.
    constantArena.reserve(1024 * 52);
    textArena.reserve(4096);
}

// The recorder is built on first use and lives in the shared state, so Reset drops it and the next
// call here builds a new one with default settings. References taken before a Reset are dead after
// it. The cast relies on the slot holding nothing but a Recorder.
Recorder& gpu()
{
    auto& slot = state().graphics;
    if (!slot)
        slot = std::make_shared<Recorder>();
    return *static_cast<Recorder*>(slot.get());
}

// Tells the caller whether to record. In LastFrame mode it also throws away what was kept, so
// calling it in the middle of a frame would lose that frame's earlier records.
bool Recorder::Keep()
{
    if (mode == Recording::Nothing)
        return false;
    // Records and arenas must be emptied together, because draws and texts find their data by
    // offsets into the arenas.
    if (mode == Recording::LastFrame) {
        calls.clear();
        draws.clear();
        texts.clear();
        vertexArena.clear();
        indexArena.clear();
        constantArena.clear();
        textArena.clear();
    }
    return true;
}

// Mirrors whether the recorder's mode is Nothing, so that a draw can return before it touches the
// recorder. SetRecording and Reset have to keep it in step with the mode.
bool recordingNothing = false;

// Appends without looking at the recording mode, so that check belongs to the caller.
void KeepCall(std::string_view op, const void* object, uint64_t value, std::array<float, 4> floats)
{
    Recorder& r = gpu();
    CallRecord call;
    call.op = op;
    call.frame = state().frame;
    call.object = object;
    call.value = value;
    call.floats = floats;
    r.calls.push_back(call);
}

// Takes a snapshot of the bound pipeline and copies the indices, vertices and constants into the
// arenas. A buffer that is rewritten later therefore does not change what this draw shows.
void RecordDraw(bool indexed, uint32_t count, uint32_t start, int32_t baseVertex)
{
    if (recordingNothing)
        return;
    Recorder& r = gpu();
    const Pipeline& p = r.pipeline;
    DrawRecord d;
    d.frame = state().frame;
    d.indexed = indexed;
    d.count = count;
    d.start = start;
    d.baseVertex = baseVertex;
    d.topology = p.topology;
    d.program = p.vs ? std::string_view(p.vs->program) : std::string_view();
    d.pixelProgram = p.ps ? std::string_view(p.ps->program) : std::string_view();
    d.layoutProgram = p.layout ? std::string_view(p.layout->program) : std::string_view();
    d.depthState = p.depthState;
    // With no depth state bound, both depth flags read false.
    d.depthTest = p.depthState && p.depthState->desc.depthEnable;
    d.depthWrite = p.depthState && p.depthState->desc.depthWriteMask != 0;
    d.stencilRef = p.stencilRef;
    d.vertexStride = p.stride;
    d.vertexBufferBound = p.vertexBuffer != nullptr;
    d.indexBufferBound = p.indexBuffer != nullptr;
    d.constantBufferBound = p.constants != nullptr;
    d.otherStagesClear = !p.otherStages;
    d.viewport_ = p.viewport;

    // One past the highest vertex the draw reaches. It decides how many vertices are copied below.
    uint64_t vertexEnd = 0;
    d.indexOffset_ = static_cast<uint32_t>(r.indexArena.size());
    if (indexed) {
        // Only 32-bit indices are copied. With another format or no index buffer, the record gets
        // no indices, and since vertexEnd stays 0, no vertices either.
        if (p.indexBuffer && p.indexFormat == gfx::Format::R32Uint) {
            const uint64_t capacity = p.indexBuffer->data.size() / 4;
            // Reading stops at the end of the buffer: 24 bytes hold 6 indices, so start 4 with
            // count 6 copies only indices 4 and 5. The 64-bit sum keeps start + count from
            // wrapping.
            const uint64_t end = std::min<uint64_t>(uint64_t(start) + count, capacity);
            for (uint64_t i = start; i < end; ++i) {
                uint32_t index;
                std::memcpy(&index, p.indexBuffer->data.data() + i * 4, 4);
                r.indexArena.push_back(index);
                // Index 2 with baseVertex 10 reaches vertex 12, so vertexEnd becomes at least 13.
                vertexEnd = std::max<uint64_t>(vertexEnd, int64_t(index) + baseVertex + 1);
            }
        }
    } else {
        vertexEnd = uint64_t(start) + count;
    }
    d.indexCount_ = static_cast<uint32_t>(r.indexArena.size() - d.indexOffset_);

    d.vertexOffset_ = static_cast<uint32_t>(r.vertexArena.size());
    // Vertices are copied only when the stride matches Vertex, since other layouts could not be
    // read back as that type.
    if (p.vertexBuffer && p.stride == sizeof(Vertex)) {
        // The offset is capped at the buffer size before the subtraction, so an offset past the
        // end gives a capacity of 0 instead of wrapping to a huge number.
        const uint64_t capacity = (p.vertexBuffer->data.size() - std::min<size_t>(p.vertexOffset, p.vertexBuffer->data.size())) / sizeof(Vertex);
        // Copying starts at vertex 0 of the bound range, not at the draw's first vertex, so that
        // indices and start can be used unchanged on the copy.
        const uint64_t n = std::min(vertexEnd, capacity);
        const size_t at = r.vertexArena.size();
        r.vertexArena.resize(at + n);
        std::memcpy(r.vertexArena.data() + at, p.vertexBuffer->data.data() + p.vertexOffset, n * sizeof(Vertex));
    }
    d.vertexCount_ = static_cast<uint32_t>(r.vertexArena.size() - d.vertexOffset_);

    d.constantsOffset_ = static_cast<uint32_t>(r.constantArena.size());
    const size_t at = r.constantArena.size();
    // Each draw gets its 52 floats, zeroed, even with no constant buffer bound; constants() relies
    // on this to return a span of fixed size.
    r.constantArena.resize(at + 52, 0.0f);
    // 208 bytes are 52 floats of 4 bytes. A smaller buffer is not copied in part: the block stays
    // zero.
    if (p.constants && p.constants->data.size() >= 208)
        std::memcpy(r.constantArena.data() + at, p.constants->data.data(), 208);

    // The draw goes in before its call, because the call stores the index of the last draw. The
    // early return at the top matters too, as back() must be the call just recorded.
    r.draws.push_back(d);
    RecordCall(indexed ? "DrawIndexed" : "Draw", nullptr, count);
    r.calls.back().draw = static_cast<int32_t>(r.draws.size() - 1);
}

} // namespace headless::detail

namespace headless {

using detail::gpu;

GraphicsMachine& Gpu() { return gpu().machine; }
void SetFile(const std::u16string& path, std::string bytes) { gpu().files[path] = std::move(bytes); }
void RemoveFile(const std::u16string& path) { gpu().files.erase(path); }
// Records already held stay in place; the new mode only affects what comes next.
void SetRecording(Recording mode)
{
    gpu().mode = mode;
    detail::recordingNothing = mode == Recording::Nothing;
}

// These three return the live lists, so later recording changes what the caller sees, and a Reset
// ends the references.
const std::vector<CallRecord>& Calls() { return gpu().calls; }
const std::vector<DrawRecord>& Draws() { return gpu().draws; }
const std::vector<TextRecord>& Texts() { return gpu().texts; }

// The pointers lead into the live list. Recording another draw may move it and LastFrame mode
// empties it, so use them before the program runs on.
std::vector<const DrawRecord*> DrawsOfFrame(int frame)
{
    std::vector<const DrawRecord*> result;
    for (const DrawRecord& d : gpu().draws)
        if (d.frame == frame)
            result.push_back(&d);
    return result;
}

// The same lifetime holds here: the pointers last only until the list of texts grows or is
// cleared.
std::vector<const TextRecord*> TextsOfFrame(int frame)
{
    std::vector<const TextRecord*> result;
    for (const TextRecord& t : gpu().texts)
        if (t.frame == frame)
            result.push_back(&t);
    return result;
}

std::vector<std::string_view> CallNames(int frame)
{
    std::vector<std::string_view> result;
    for (const CallRecord& c : gpu().calls)
        if (c.frame == frame)
            result.push_back(c.op);
    return result;
}

// ---- draws

std::span<const uint32_t> DrawRecord::indices() const
{
    // The record stores offsets, not pointers, so it survives growth of the arena. The returned
    // span does not, and has to be fetched again after more draws.
    return {gpu().indexArena.data() + indexOffset_, indexCount_};
}
std::span<const Vertex> DrawRecord::vertices() const
{
    // Element 0 is the first vertex of the bound range, so a draw with start 3 finds its first
    // vertex at element 3.
    return {gpu().vertexArena.data() + vertexOffset_, vertexCount_};
}
std::span<const float, 52> DrawRecord::constants() const
{
    return std::span<const float, 52>(gpu().constantArena.data() + constantsOffset_, 52);
}

namespace {
// The block holds each matrix transposed: float k of it is row k % 4, column k / 4.
Matrix MatrixAt(std::span<const float, 52> block, size_t first)
{
    Matrix m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = block[first + c * 4 + r];
    return m;
}

// Multiplies p as a row vector from the left, so world, view and projection are applied in that
// order by nesting the calls.
std::array<double, 4> Times(const std::array<double, 4>& p, const Matrix& m)
{
    std::array<double, 4> out{};
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + p[3] * m[3][c];
    return out;
}
} // namespace

// The 52 floats are world at 0 to 15, view at 16 to 31, projection at 32 to 47 and the draw colour
// at 48 to 51.
Matrix DrawRecord::world() const { return MatrixAt(constants(), 0); }
Matrix DrawRecord::view() const { return MatrixAt(constants(), 16); }
Matrix DrawRecord::projection() const { return MatrixAt(constants(), 32); }
Rgba DrawRecord::drawColor() const
{
    const auto block = constants();
    return {block[48], block[49], block[50], block[51]};
}

namespace {
// Calls f in drawing order, once per index, so a shared vertex is visited again each time.
// Vertices that were not copied are skipped, and the result can be shorter than count.
template <typename F>
void ForEachDrawnVertex(const DrawRecord& d, F&& f)
{
    const auto vertices = d.vertices();
    // The position is signed and 64 bits wide, so a negative baseVertex that leads below vertex 0
    // is caught here.
    auto visit = [&](int64_t at) {
        if (at >= 0 && at < static_cast<int64_t>(vertices.size()))
            f(vertices[static_cast<size_t>(at)]);
    };
    if (d.indexed) {
        for (uint32_t index : d.indices())
            visit(int64_t(index) + d.baseVertex);
    } else {
        for (uint32_t i = 0; i < d.count; ++i)
            visit(int64_t(d.start) + i);
    }
}
} // namespace

std::vector<Pixel> DrawRecord::WindowPixels() const
{
    const Matrix w = world(), v = view(), p = projection();
    std::vector<Pixel> result;
    ForEachDrawnVertex(*this, [&](const Vertex& vertex) {
        const auto clip = Times(Times(Times({vertex.x, vertex.y, vertex.z, 1.0}, w), v), p);
        // Dividing by w turns clip coordinates into the range -1 to 1 for visible points.
        const double ndcX = clip[0] / clip[3], ndcY = clip[1] / clip[3];
        // The y axis is flipped, as it points up before this step and down in the window. In an
        // 800 by 600 viewport at the origin, (0.5, 0.5) becomes pixel (600, 150).
        result.push_back({viewport_.topLeftX + (ndcX + 1.0) * 0.5 * viewport_.width,
                          viewport_.topLeftY + (1.0 - ndcY) * 0.5 * viewport_.height});
    });
    return result;
}

std::vector<Rgba> DrawRecord::DrawnColors() const
{
    // Each vertex colour is multiplied by the draw colour, channel by channel; blending with the
    // target is not included.
    const Rgba factor = drawColor();
    std::vector<Rgba> result;
    ForEachDrawnVertex(*this, [&](const Vertex& v) {
        result.push_back({v.r * factor[0], v.g * factor[1], v.b * factor[2], v.a * factor[3]});
    });
    return result;
}

// ---- texts

std::u16string TextRecord::text() const
{
    return {gpu().textArena.data() + textOffset_, textLength_};
}
std::string TextRecord::ascii() const
{
    std::string out;
    // One question mark stands for each non-ASCII code unit, so a surrogate pair gives two.
    for (char16_t c : text())
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// ---- objects

bool IsReleased(const void* object)
{
    // Null counts as not released. The flag is read from the object itself, so its memory must
    // still exist after the release.
    return object && static_cast<const detail::GpuObject*>(object)->released;
}
const gfx::DeviceDesc& DeviceDescOf(const gfx::Device* device) { return device->desc; }
const gfx::SwapChainDesc& DescOf(const gfx::SwapChain* swapChain) { return swapChain->desc; }
const gfx::TextureDesc& DescOf(const gfx::Texture2D* texture) { return texture->desc; }
const gfx::DepthStencilDesc& DescOf(const gfx::DepthStencilState* state) { return state->desc; }
const gfx::DepthStencilViewDesc& DescOf(const gfx::DepthStencilView* view) { return view->desc; }
const gfx::RasterizerDesc& DescOf(const gfx::RasterizerState* state) { return state->desc; }
const gfx::BlendDesc& DescOf(const gfx::BlendState* state) { return state->desc; }
const gfx::BufferDesc& DescOf(const gfx::Buffer* buffer) { return buffer->desc; }
const gfx::Texture2D* TextureOf(const gfx::DepthStencilView* view) { return view->texture; }
const gfx::Texture2D* TextureOf(const gfx::RenderTargetView* view) { return view->texture; }
bool IsFullscreen(const gfx::SwapChain* swapChain) { return swapChain->fullscreen; }
const gfx::Viewport& CurrentViewport() { return gpu().pipeline.viewport; }

std::string_view ProgramOf(const void* object)
{
    if (!object)
        return {};
    // The pointer must be the address of the GpuObject part, since a cast from void cannot adjust
    // it. Objects other than the two shaders and the layout give an empty name.
    const auto* base = static_cast<const detail::GpuObject*>(object);
    if (auto* vs = dynamic_cast<const gfx::VertexShader*>(base))
        return vs->program;
    if (auto* ps = dynamic_cast<const gfx::PixelShader*>(base))
        return ps->program;
    if (auto* layout = dynamic_cast<const gfx::InputLayout*>(base))
        return layout->program;
    return {};
}

} // namespace headless
