// What a frame puts on the screen, compared with the stream kept in DrawStream.golden. The
// stream is what the device rasterises, whatever draws carry it: runs of primitives that share
// a pipeline state (program, topology, depth state, bindings, view, projection and viewport),
// each with the hash of its vertices in order as the vertex stage leaves them before the view
// (placed by the world matrix, coloured by the per-draw colour, in single precision like the
// shader), and every text with its place. One draw per primitive or many primitives per draw
// give the same stream only if they give the same picture. Any change to how the frame is drawn
// that is not meant to change the picture must leave this unchanged; a change that is meant to
// alter the picture regenerates the file on purpose:
//
//   GLIMMERFEN_WRITE_DRAW_STREAM=1 ./build/glimmerfen_tests --gtest_filter='DrawStream.*'
//
// The frames are drawn straight from fixed records (poses of the start-up scene, a set camera,
// set input states, timer and processor figures), so only the drawing code can change them.
#include "graphics/Device.h"
#include "input/Gamepad.h"
#include "platform/headless/Headless.h"
#include "platform/headless/RecordedCalls.h"
#include "render/RenderFrame.h"
#include "shell/App.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#ifndef GLIMMERFEN_SOURCE_DIR
#define GLIMMERFEN_SOURCE_DIR "."
#endif

namespace {

const std::string kGoldenPath = std::string(GLIMMERFEN_SOURCE_DIR) + "/tests/render/DrawStream.golden";

class Fnv {
public:
    void Bytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            hash_ = (hash_ ^ p[i]) * 0x100000001b3ull;
    }
    template <typename T> void Value(const T& v) { Bytes(&v, sizeof v); }
    uint64_t Digest() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

// The shader's first step in single precision: the position times the world matrix (the block
// holds it transposed: float k is row k % 4, column k / 4), the colour times the per-draw colour.
// A negative zero counts as zero: it places nothing differently.
void HashPlacedVertex(Fnv& h, const headless::Vertex& v, std::span<const float, 52> block)
{
    float out[8];
    for (size_t c = 0; c < 4; ++c)
        out[c] = v.x * block[c * 4] + v.y * block[c * 4 + 1] + v.z * block[c * 4 + 2] + block[c * 4 + 3] + 0.0f;
    out[4] = v.r * block[48] + 0.0f;
    out[5] = v.g * block[49] + 0.0f;
    out[6] = v.b * block[50] + 0.0f;
    out[7] = v.a * block[51] + 0.0f;
    h.Bytes(out, sizeof out);
}

// Consecutive draws with the same state join one run; a text or another state ends it.
class StreamWriter {
public:
    void Draw(const headless::DrawRecord& d)
    {
        const auto block = d.constants();
        Fnv space;
        space.Bytes(block.data() + 16, 32 * sizeof(float));   // view and projection
        space.Value(d.viewport_);
        char key[256];
        std::snprintf(key, sizeof key, "%s program %s/%s/%s depth %d%d ref %u stride %u bound %d%d%d clear %d space %016llx",
                      d.topology == gfx::Topology::LineList ? "lines" : "triangles", std::string(d.program).c_str(),
                      std::string(d.pixelProgram).c_str(), std::string(d.layoutProgram).c_str(), d.depthTest,
                      d.depthWrite, d.stencilRef, d.vertexStride, d.vertexBufferBound, d.indexBufferBound,
                      d.constantBufferBound, d.otherStagesClear, static_cast<unsigned long long>(space.Digest()));
        if (key != key_) {
            Close();
            key_ = key;
        }
        const auto vertices = d.vertices();
        size_t drawn = 0;
        auto vertex = [&](int64_t at) {
            ++drawn;
            if (at >= 0 && static_cast<size_t>(at) < vertices.size())
                HashPlacedVertex(shapes_, vertices[static_cast<size_t>(at)], block);
            else
                shapes_.Value(uint8_t{0xEE});   // a read past what was written
        };
        if (d.indexed) {
            for (uint32_t index : d.indices())
                vertex(int64_t(index) + d.baseVertex);
        } else {
            for (uint32_t i = 0; i < d.count; ++i)
                vertex(int64_t(d.start) + i);
        }
        const size_t corners = d.topology == gfx::Topology::LineList ? 2 : 3;
        primitives_ += drawn / corners;
        leftover_ += drawn % corners;
    }

    void Line(std::string line)
    {
        Close();
        lines_.push_back(std::move(line));
    }

    std::vector<std::string> Finish()
    {
        Close();
        return std::move(lines_);
    }

private:
    void Close()
    {
        if (key_.empty())
            return;
        char line[400];
        std::snprintf(line, sizeof line, "run %s primitives %zu leftover %zu shapes %016llx", key_.c_str(), primitives_,
                      leftover_, static_cast<unsigned long long>(shapes_.Digest()));
        lines_.push_back(line);
        key_.clear();
        shapes_ = Fnv();
        primitives_ = leftover_ = 0;
    }

    std::vector<std::string> lines_;
    std::string key_;
    Fnv shapes_;
    size_t primitives_ = 0, leftover_ = 0;
};

std::string DescribeText(const headless::TextRecord& t)
{
    char line[256];
    std::snprintf(line, sizeof line, "text \"%s\" size %g at %g %g colour %08x flags %u", t.ascii().c_str(),
                  static_cast<double>(t.size), static_cast<double>(t.x), static_cast<double>(t.y), t.color, t.flags);
    return line;
}

// The runs and texts among the calls from position `from` on.
void StreamOfCalls(size_t from, StreamWriter& out)
{
    for (size_t i = from; i < headless::Calls().size(); ++i) {
        const headless::CallRecord& call = headless::Calls()[i];
        if (call.draw >= 0)
            out.Draw(headless::Draws()[static_cast<size_t>(call.draw)]);
        if (call.text >= 0)
            out.Line(DescribeText(headless::Texts()[static_cast<size_t>(call.text)]));
    }
}

// One frame's records, set by hand.
struct FrameCase {
    const char* name;
    bool debugView;
    ButtonState keys, mouseButtons, padButtons;
    float stick;
    int32_t framesInWindow;
    uint16_t cpuHistoryPeak;
};

const FrameCase kFrameCases[] = {
    {"idle", false, ButtonState::Up, ButtonState::Up, ButtonState::Up, 0.0f, 1, 0},
    {"pressed, debug view", true, ButtonState::Pressed, ButtonState::Held, ButtonState::Released, 1.0f, 200, 73},
    {"held", false, ButtonState::Held, ButtonState::Released, ButtonState::Pressed, -0.5f, 300, 100},
};

void SetRecords(App& app, const FrameCase& c, int index)
{
    app.game.debugView = c.debugView;
    InputTable& t = app.input.table;
    for (InputButton* key : {&t.keyForward, &t.keyBackward, &t.keyLeft, &t.keyRight, &t.keySprint, &t.keyJump,
                             &t.keyAction})
        key->state = c.keys;
    for (InputButton* button : {&t.mouseLeft, &t.mouseMiddle, &t.mouseRight})
        button->state = c.mouseButtons;
    GamepadState& pad = app.input.gamepads[0];
    for (InputButton& button : pad.buttons)
        button.state = c.padButtons;
    pad.leftX.delta = c.stick;
    pad.leftY.delta = -c.stick;
    pad.rightX.delta = -c.stick;
    pad.rightY.delta = c.stick * 0.5f;
    app.input.mouse.totalX = 12.5f * static_cast<float>(index);
    app.input.mouse.totalY = -3.0f * static_cast<float>(index);
    app.timer.framesInWindow = c.framesInWindow;
    app.timer.framesPerSecond = 59.5f + static_cast<float>(index);
    app.timer.maxFramesPerSecond = 240.25f;
    for (size_t k = 0; k < app.cpu.history.size(); ++k)
        app.cpu.history[k] = static_cast<uint16_t>((k * 7 + static_cast<size_t>(index)) % (c.cpuHistoryPeak + 1u));
    app.graphics.viewMatrix = LookAtLH({2.0f + static_cast<float>(index), 3.0f, -6.0f}, {0, 0.5f, 0}, {0, 1, 0});
}

std::vector<std::string> DrawCases()
{
    headless::Reset();
    headless::SetRecording(headless::Recording::Everything);
    auto app = std::make_unique<App>();
    EXPECT_TRUE(StartUp(*app, 1));
    EnterMainLoop(*app);
    StreamWriter stream;
    int index = 0;
    for (const FrameCase& c : kFrameCases) {
        SetRecords(*app, c, index);
        const size_t callsBefore = headless::Calls().size();
        BeginFrame(app->graphics.device);
        RenderFrame(app->graphics, app->simulation, app->game, app->input, app->config, app->cpu, app->timer);
        PresentFrame(app->graphics.device, app->config.vsync);
        stream.Line(std::string("frame ") + c.name);
        StreamOfCalls(callsBefore, stream);
        ++index;
    }
    return stream.Finish();
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(DrawStream, EveryFrameDrawsWhatTheGoldenStreamRecords)
{
    const std::vector<std::string> stream = DrawCases();
    ASSERT_GE(stream.size(), 3u * 8);
    if (std::getenv("GLIMMERFEN_WRITE_DRAW_STREAM")) {
        std::ofstream out(kGoldenPath);
        for (const std::string& line : stream)
            out << line << '\n';
        GTEST_SKIP() << "wrote " << kGoldenPath;
    }
    const std::vector<std::string> golden = ReadLines(kGoldenPath);
    ASSERT_FALSE(golden.empty()) << "no golden stream at " << kGoldenPath;
    const size_t common = std::min(golden.size(), stream.size());
    for (size_t i = 0; i < common; ++i)
        ASSERT_EQ(stream[i], golden[i]) << "first difference at line " << i + 1 << " of " << kGoldenPath;
    EXPECT_EQ(stream.size(), golden.size());
}

} // namespace
