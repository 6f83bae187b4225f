#include "bench/device/CallList.h"
#include <cstdio>
#include <cstring>
#include <fstream>

std::vector<const void*> FrameObjects(const GraphicsState& g)
{
    const GraphicsDevice& d = g.device;
    std::vector<const void*> objects = {nullptr, d.context, d.swapChain, d.renderTargetView, d.depthStencilView,
                                        d.depthOnState, d.depthOffState, d.rasterizerState, d.alphaBlendState,
                                        d.vertexBuffer, d.indexBuffer, d.constantBuffer};
    for (const ShaderProgram* p : {&g.mainProgram, &g.testProgram, &g.plainProgram}) {
        objects.push_back(p->vertexShader);
        objects.push_back(p->pixelShader);
        objects.push_back(p->inputLayout);
    }
    objects.push_back(g.fonts.arialFont);
    objects.push_back(g.fonts.courierFont);
    return objects;
}

namespace {

constexpr char kMagic[8] = {'G', 'F', 'C', 'A', 'L', 'L', 'S', '2'};

// Field by field, little-endian as both of the machines that read it are.
template <typename T> void Put(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    template <typename T> bool Get(T& value)
    {
        if (bytes_.size() - at_ < sizeof value)
            return false;
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    bool Bytes(void* out, size_t size)
    {
        if (bytes_.size() - at_ < size)
            return false;
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

bool GetCall(Reader& in, Call& call)
{
    uint8_t op = 0;
    if (!in.Get(op) || op > uint8_t(CallOp::DrawString))
        return false;
    call.op = CallOp(op);
    return in.Get(call.object) && in.Get(call.other) && in.Get(call.a) && in.Get(call.b) && in.Get(call.c) &&
           in.Bytes(call.f, sizeof call.f) && in.Get(call.dataOffset) && in.Get(call.dataSize);
}

} // namespace

bool WriteCallLists(const std::string& path, const std::vector<CallList>& lists)
{
    std::string out(kMagic, sizeof kMagic);
    Put(out, uint32_t(lists.size()));
    for (const CallList& list : lists) {
        Put(out, uint32_t(list.name.size()));
        out += list.name;
        out.append(reinterpret_cast<const char*>(list.liveRegion), sizeof list.liveRegion);
        Put(out, uint32_t(list.calls.size()));
        for (const Call& call : list.calls) {
            Put(out, uint8_t(call.op));
            Put(out, call.object);
            Put(out, call.other);
            Put(out, call.a);
            Put(out, call.b);
            Put(out, call.c);
            out.append(reinterpret_cast<const char*>(call.f), sizeof call.f);
            Put(out, call.dataOffset);
            Put(out, call.dataSize);
        }
        Put(out, uint32_t(list.data.size()));
        out.append(reinterpret_cast<const char*>(list.data.data()), list.data.size());
    }
    std::ofstream file(path, std::ios::binary);
    file << out;
    if (!file.flush()) {
        std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
        return false;
    }
    return true;
}

bool ReadCallLists(const std::string& path, std::vector<CallList>& lists)
{
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Reader in(bytes);
    char magic[sizeof kMagic] = {};
    uint32_t count = 0;
    bool ok = in.Bytes(magic, sizeof magic) && std::memcmp(magic, kMagic, sizeof kMagic) == 0 && in.Get(count);
    lists.clear();
    for (uint32_t i = 0; ok && i < count; ++i) {
        CallList list;
        uint32_t size = 0;
        ok = in.Get(size) && size < (1u << 10);
        if (ok) {
            list.name.resize(size);
            ok = in.Bytes(list.name.data(), size) && in.Bytes(list.liveRegion, sizeof list.liveRegion) && in.Get(size) &&
                 size < (1u << 20);
        }
        if (ok) {
            list.calls.resize(size);
            for (Call& call : list.calls)
                ok = ok && GetCall(in, call);
            ok = ok && in.Get(size) && size < (1u << 28);
        }
        if (ok) {
            list.data.resize(size);
            ok = in.Bytes(list.data.data(), size);
        }
        for (const Call& call : list.calls)
            ok = ok && call.dataOffset <= list.data.size() && call.dataSize <= list.data.size() - call.dataOffset;
        lists.push_back(std::move(list));
    }
    if (!ok || !in.AtEnd()) {
        std::fprintf(stderr, "%s: not a whole list of recorded frames\n", path.c_str());
        lists.clear();
        return false;
    }
    return true;
}

const CallList* FindCallList(const std::vector<CallList>& lists, const std::string& name)
{
    for (const CallList& list : lists)
        if (list.name == name)
            return &list;
    return nullptr;
}

void ReplayCalls(const CallList& list, const GraphicsState& graphics)
{
    const std::vector<const void*> objects = FrameObjects(graphics);
    gfx::Context* const context = graphics.device.context;
    const auto object = [&](uint8_t index) { return const_cast<void*>(index < objects.size() ? objects[index] : nullptr); };
    for (const Call& call : list.calls) {
        void* const o = object(call.object);
        switch (call.op) {
        case CallOp::OMSetRenderTargets:
            gfx::OMSetRenderTargets(context, static_cast<gfx::RenderTargetView*>(o),
                                    static_cast<gfx::DepthStencilView*>(object(call.other)));
            break;
        case CallOp::OMSetDepthStencilState:
            gfx::OMSetDepthStencilState(context, static_cast<gfx::DepthStencilState*>(o), call.a);
            break;
        case CallOp::OMSetBlendState:
            gfx::OMSetBlendState(context, static_cast<gfx::BlendState*>(o), call.f[0] < 0 ? nullptr : call.f, call.a);
            break;
        case CallOp::RSSetViewport:
            gfx::RSSetViewport(context, {call.f[0], call.f[1], call.f[2], call.f[3], 0.0f, 1.0f});
            break;
        case CallOp::IASetVertexBuffer:
            gfx::IASetVertexBuffer(context, call.a, static_cast<gfx::Buffer*>(o), call.b, uint32_t(call.c));
            break;
        case CallOp::IASetIndexBuffer:
            gfx::IASetIndexBuffer(context, static_cast<gfx::Buffer*>(o), gfx::Format(call.a), call.b);
            break;
        case CallOp::IASetInputLayout:
            gfx::IASetInputLayout(context, static_cast<gfx::InputLayout*>(o));
            break;
        case CallOp::IASetPrimitiveTopology:
            gfx::IASetPrimitiveTopology(context, gfx::Topology(call.a));
            break;
        case CallOp::VSSetConstantBuffer:
            gfx::VSSetConstantBuffer(context, call.a, static_cast<gfx::Buffer*>(o));
            break;
        case CallOp::VSSetShader:
            gfx::VSSetShader(context, static_cast<gfx::VertexShader*>(o));
            break;
        case CallOp::PSSetShader:
            gfx::PSSetShader(context, static_cast<gfx::PixelShader*>(o));
            break;
        // The program only ever clears these stages.
        case CallOp::GSSetShader: gfx::GSSetShader(context, nullptr); break;
        case CallOp::HSSetShader: gfx::HSSetShader(context, nullptr); break;
        case CallOp::DSSetShader: gfx::DSSetShader(context, nullptr); break;
        case CallOp::CSSetShader: gfx::CSSetShader(context, nullptr); break;
        case CallOp::Map: {
            void* mapped = nullptr;
            if (Failed(gfx::Map(context, static_cast<gfx::Buffer*>(o), gfx::MapType::WriteDiscard, &mapped)))
                break;
            std::memcpy(static_cast<unsigned char*>(mapped) + call.a, list.data.data() + call.dataOffset, call.dataSize);
            break;
        }
        case CallOp::Unmap:
            gfx::Unmap(context, static_cast<gfx::Buffer*>(o));
            break;
        case CallOp::ClearRenderTargetView:
            gfx::ClearRenderTargetView(context, static_cast<gfx::RenderTargetView*>(o), call.f);
            break;
        case CallOp::ClearDepthStencilView:
            gfx::ClearDepthStencilView(context, static_cast<gfx::DepthStencilView*>(o), call.a, call.f[0],
                                       static_cast<uint8_t>(call.f[1]));
            break;
        case CallOp::Draw:
            gfx::Draw(context, call.a, call.b);
            break;
        case CallOp::DrawIndexed:
            gfx::DrawIndexed(context, call.a, call.b, call.c);
            break;
        case CallOp::Present:
            gfx::Present(static_cast<gfx::SwapChain*>(o), call.a, call.b);
            break;
        case CallOp::DrawString:
            gfx::DrawString(static_cast<gfx::Font*>(o), context,
                            reinterpret_cast<const char16_t*>(list.data.data() + call.dataOffset), call.f[0], call.f[1],
                            call.f[2], call.a, call.b);
            break;
        }
    }
}
