// Records the program's frames on the headless device, as call lists for the device benchmark
// to replay through a real backend (bench/device/CallList.h):
//   check       the frame of CheckFrame.h, drawn right after start-up (the pixels compared)
//   game        a frame of the running game once the cubes have settled, the player at rest
//   debug view  the next frame with the physics debug view on
// It reads ./config.ini as the game does, so the window size, and with it every viewport and
// projection, is the benchmark's.
//
//   glimmerfen_record_frames OUTPUT
#include "bench/device/CallList.h"
#include "bench/device/CheckFrame.h"
#include "platform/Window.h"
#include "platform/headless/Headless.h"
#include "platform/headless/RecordedCalls.h"
#include "platform/System.h"
#include "shell/App.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

namespace {

// Settled: the cubes fall and come to rest within a few simulated seconds (16 ms a frame).
constexpr int kSettleFrames = 900;

const std::map<std::string_view, CallOp> kOps = {
    {"OMSetRenderTargets", CallOp::OMSetRenderTargets}, {"OMSetDepthStencilState", CallOp::OMSetDepthStencilState},
    {"OMSetBlendState", CallOp::OMSetBlendState}, {"RSSetViewport", CallOp::RSSetViewport},
    {"IASetVertexBuffer", CallOp::IASetVertexBuffer}, {"IASetIndexBuffer", CallOp::IASetIndexBuffer},
    {"IASetInputLayout", CallOp::IASetInputLayout}, {"IASetPrimitiveTopology", CallOp::IASetPrimitiveTopology},
    {"VSSetConstantBuffer", CallOp::VSSetConstantBuffer}, {"VSSetShader", CallOp::VSSetShader},
    {"PSSetShader", CallOp::PSSetShader}, {"GSSetShader", CallOp::GSSetShader}, {"HSSetShader", CallOp::HSSetShader},
    {"DSSetShader", CallOp::DSSetShader}, {"CSSetShader", CallOp::CSSetShader}, {"Map", CallOp::Map},
    {"Unmap", CallOp::Unmap}, {"ClearRenderTargetView", CallOp::ClearRenderTargetView},
    {"ClearDepthStencilView", CallOp::ClearDepthStencilView}, {"Draw", CallOp::Draw},
    {"DrawIndexed", CallOp::DrawIndexed}, {"Present", CallOp::Present}, {"DrawString", CallOp::DrawString},
};

class ListBuilder {
public:
    ListBuilder(const GraphicsState& graphics, std::string name) : graphics_(graphics), objects_(FrameObjects(graphics))
    {
        list_.name = std::move(name);
    }

    // The calls [from, to) of the recording; false (with a message) on anything the replay
    // could not issue alike.
    bool Add(size_t from, size_t to)
    {
        const auto& calls = headless::Calls();
        for (size_t i = from; i < to; ++i) {
            const headless::CallRecord& r = calls[i];
            const auto op = kOps.find(r.op);
            if (op == kOps.end())
                return Fail(r, "is not a call of a frame");
            Call call{.op = op->second};
            const std::optional<uint8_t> object = Index(r.object);
            if (!object)
                return Fail(r, "names an object the replay cannot find");
            call.object = *object;
            std::copy(r.floats.begin(), r.floats.end(), call.f);
            switch (call.op) {
            case CallOp::OMSetRenderTargets: {
                const std::optional<uint8_t> depth = Index(reinterpret_cast<const void*>(r.value));
                if (!depth)
                    return Fail(r, "names a depth view the replay cannot find");
                call.other = *depth;
                break;
            }
            case CallOp::IASetVertexBuffer:   // the program binds at offset 0
                call.a = uint32_t(r.value >> 32);
                call.b = uint32_t(r.value);
                break;
            case CallOp::IASetIndexBuffer:
            case CallOp::Present:
                call.a = uint32_t(r.value);
                call.b = uint32_t(r.value >> 32);
                break;
            case CallOp::GSSetShader: case CallOp::HSSetShader: case CallOp::DSSetShader: case CallOp::CSSetShader:
                if (r.object)
                    return Fail(r, "binds a stage the program keeps empty");
                break;
            case CallOp::Map:
                WrittenData(i, r.object, call);
                break;
            case CallOp::Draw:
            case CallOp::DrawIndexed: {
                const headless::DrawRecord& d = headless::Draws()[size_t(r.draw)];
                call.a = d.count;
                call.b = d.start;
                call.c = d.baseVertex;
                break;
            }
            case CallOp::DrawString: {
                const headless::TextRecord& t = headless::Texts()[size_t(r.text)];
                std::u16string text = t.text();
                text.push_back(u'\0');
                Data(call, 0, text.data(), text.size() * sizeof(char16_t));
                call.a = t.color;
                call.b = t.flags;
                call.f[0] = t.size;
                call.f[1] = t.x;
                call.f[2] = t.y;
                call.f[3] = 0.0f;
                break;
            }
            default:
                call.a = uint32_t(r.value);
                break;
            }
            list_.calls.push_back(call);
        }
        return true;
    }

    CallList Take() { return std::move(list_); }

private:
    std::optional<uint8_t> Index(const void* object) const
    {
        const auto at = std::find(objects_.begin(), objects_.end(), object);
        if (at == objects_.end())
            return std::nullopt;
        return static_cast<uint8_t>(at - objects_.begin());
    }

    // What the mapping wrote is what the draw after it reads of that buffer (the recording keeps
    // each draw's data, not each mapping's): the vertices up to the highest it uses, the indices
    // it uses at their place, the constant block.
    void WrittenData(size_t mapAt, const void* buffer, Call& call)
    {
        const auto& calls = headless::Calls();
        for (size_t j = mapAt + 1; j < calls.size(); ++j) {
            if (calls[j].draw < 0)
                continue;
            const headless::DrawRecord& d = headless::Draws()[size_t(calls[j].draw)];
            const GraphicsDevice& device = graphics_.device;
            if (buffer == device.vertexBuffer)
                Data(call, 0, d.vertices().data(), d.vertices().size_bytes());
            else if (buffer == device.indexBuffer && d.indexed)
                Data(call, d.start * 4u, d.indices().data(), d.indices().size_bytes());
            else if (buffer == device.constantBuffer)
                Data(call, 0, d.constants().data(), d.constants().size_bytes());
            return;
        }
    }

    // A mapping's bytes go at `offset` into the buffer (kept in a).
    void Data(Call& call, uint32_t offset, const void* bytes, size_t size)
    {
        // Kept 4-byte aligned, so that a text or a block can be read where it lies.
        list_.data.resize((list_.data.size() + 3) & ~size_t(3));
        call.a = offset;
        call.dataOffset = static_cast<uint32_t>(list_.data.size());
        call.dataSize = static_cast<uint32_t>(size);
        const auto* p = static_cast<const unsigned char*>(bytes);
        list_.data.insert(list_.data.end(), p, p + size);
    }

    bool Fail(const headless::CallRecord& r, const char* what)
    {
        std::fprintf(stderr, "frame \"%s\": the call %.*s %s\n", list_.name.c_str(), int(r.op.size()), r.op.data(), what);
        return false;
    }

    const GraphicsState& graphics_;
    std::vector<const void*> objects_;
    CallList list_;
};

void OneFrame(App& app)
{
    PlatformMessage message;
    while (PeekNextMessage(message))
        if (message.kind == MessageKind::Other)
            TranslateAndDispatch(message);
    app.timer.Tick(ElapsedClockMs());
    RunFrameSteps(app, app.timer.deltaTime);
}

// The calls of the frame whose pump ran last.
std::pair<size_t, size_t> LastFrame()
{
    const auto& calls = headless::Calls();
    size_t from = calls.size();
    while (from > 0 && calls[from - 1].frame == headless::FrameIndex())
        --from;
    return {from, calls.size()};
}

// The statistics panel, drawn alone on the check frame's records: from the top-left of what it
// draws to the window's bottom-right corner, where it sits (its texts run right and down from
// where they start).
void LiveRegion(App& app, CallList& check)
{
    SetCheckFrameRecords(app);
    const size_t drawsBefore = headless::Draws().size(), textsBefore = headless::Texts().size();
    BeginFrame(app.graphics.device);
    DrawStatisticsPanelStage(app.graphics, app.cpu, app.timer, app.config);
    double left = app.config.windowWidth, top = app.config.windowHeight;
    for (size_t i = drawsBefore; i < headless::Draws().size(); ++i)
        for (const headless::Pixel& p : headless::Draws()[i].WindowPixels()) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
        }
    for (size_t i = textsBefore; i < headless::Texts().size(); ++i) {
        left = std::min(left, double(headless::Texts()[i].x));
        top = std::min(top, double(headless::Texts()[i].y));
    }
    check.liveRegion[0] = float(std::floor(std::max(0.0, left)));
    check.liveRegion[1] = float(std::floor(std::max(0.0, top)));
    check.liveRegion[2] = float(app.config.windowWidth);
    check.liveRegion[3] = float(app.config.windowHeight);
    PresentFrame(app.graphics.device, app.config.vsync);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT (reads ./config.ini)\n", argv[0]);
        return 2;
    }
    headless::Reset();
    std::ifstream config("config.ini", std::ios::binary);
    if (!config) {
        std::fprintf(stderr, "no config.ini in the working folder\n");
        return 1;
    }
    headless::SetConfigFile(std::string((std::istreambuf_iterator<char>(config)), std::istreambuf_iterator<char>()));
    headless::SetRecording(headless::Recording::Everything);
    auto app = std::make_unique<App>();
    if (!StartUp(*app, 1)) {
        std::fprintf(stderr, "the game did not start on the headless device\n");
        return 1;
    }
    EnterMainLoop(*app);

    std::vector<CallList> lists;
    auto keep = [&](const char* name, std::pair<size_t, size_t> range) {
        ListBuilder builder(app->graphics, name);
        if (!builder.Add(range.first, range.second))
            return false;
        lists.push_back(builder.Take());
        return true;
    };
    size_t before = headless::Calls().size();
    DrawCheckFrame(*app);
    PresentFrame(app->graphics.device, app->config.vsync);
    if (!keep("check", {before, headless::Calls().size()}))
        return 1;
    LiveRegion(*app, lists.back());

    for (int i = 0; i < kSettleFrames; ++i)
        OneFrame(*app);
    OneFrame(*app);
    if (!keep("game", LastFrame()))
        return 1;
    app->game.debugView = true;
    OneFrame(*app);
    if (!keep("debug view", LastFrame()))
        return 1;

    if (!WriteCallLists(argv[1], lists))
        return 1;
    for (const CallList& list : lists) {
        size_t draws = 0, maps = 0, texts = 0;
        for (const Call& call : list.calls) {
            draws += call.op == CallOp::Draw || call.op == CallOp::DrawIndexed;
            maps += call.op == CallOp::Map;
            texts += call.op == CallOp::DrawString;
        }
        std::printf("recorded \"%s\": %zu calls, %zu draws, %zu mappings, %zu texts, %zu bytes written\n",
                    list.name.c_str(), list.calls.size(), draws, maps, texts, list.data.size());
    }
    return 0;
}
