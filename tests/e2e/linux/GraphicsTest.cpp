// The OpenGL translation of the graphics contract and our text renderer, drawing into the back
// buffer that the test reads back: the program's own main.hlsl through glslang and SPIRV-Cross,
// Direct3D's facing, origin, depth range and write-discard buffers, and the failure codes.
#include "TestWindow.h"
#include "platform/Fonts.h"
#include "platform/linux/StartUpWarmUp.h"
#include "tests/support/Fifo.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using linux_test::BackBufferPixel;
using linux_test::Describe;
using linux_test::Pixel;
using linux_test::SharedDevice;

// The two input elements built in SetUp describe this struct: position at offset 0, colour at
// offset 12, 28 bytes in all, which is also the stride given to IASetVertexBuffer. Reordering the
// fields or adding one means changing that layout as well.
struct Vertex {
    float x, y, z;
    float r, g, b, a;
};

struct Constants {   // the program's 208-byte block: three matrices and the draw colour
    float world[16], view[16], projection[16];
    float color[4];
};
// Three matrices of 64 bytes and a colour of 16 make 192 + 16 = 208, with no padding. SetDrawColor
// copies the struct byte for byte, so a different size would shift what the shader reads.
static_assert(sizeof(Constants) == 208);

// In 8-bit channels this is 0.2 * 255 = 51 and 0.4 * 255 = 102, the numbers IsClear looks for, so
// the two have to change together.
constexpr float kClear[4] = {0.0f, 0.2f, 0.4f, 0.0f};

// Compares red, green and blue one by one and leaves alpha out. The default tolerance absorbs
// rounding: half intensity is 127.5, and both 127 and 128 pass for 128.
bool Near(const Pixel& p, int r, int g, int b, int tolerance = 2)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

bool IsClear(const Pixel& p) { return Near(p, 0, 51, 102); }

// The repository's shader files, copied next to the test as the program finds them.
void CopyShaders()
{
    namespace fs = std::filesystem;
    const char* repo = std::getenv("GLIMMERFEN_REPO");
    // A fatal assertion returns from this helper alone; SetUp wraps the call in
    // ASSERT_NO_FATAL_FAILURE so that it stops too.
    ASSERT_NE(repo, nullptr) << "GLIMMERFEN_REPO is not set (run scripts/e2e.sh native)";
    fs::create_directories("Shaders");
    // SetUp calls this before each test of the fixture, so from the second one on the files are
    // already there, and without overwrite_existing copy_file would fail on them.
    for (const char* name : {"main.hlsl", "test.hlsl", "plain.hlsl"})
        fs::copy_file(fs::path(repo) / "Shaders" / name, fs::path("Shaders") / name, fs::copy_options::overwrite_existing);
}

// Gives each test a pipeline in a known state, which the test then draws through with
// DrawTriangles and checks by single pixels read from the back buffer. GoogleTest builds a new
// fixture object per test, but the device and its context are shared, so whatever one test leaves
// bound is still bound when the next SetUp begins.
class DeviceOnScreen : public ::testing::Test {
protected:
    linux_test::Device& d = SharedDevice();
    gfx::VertexShader* vertexShader = nullptr;
    gfx::PixelShader* pixelShader = nullptr;
    gfx::InputLayout* layout = nullptr;
    gfx::Buffer* vertices = nullptr;
    gfx::Buffer* constants = nullptr;

    void SetUp() override
    {
        // When an assertion in SetUp fails fatally, GoogleTest skips the test body but still runs
        // TearDown.
        ASSERT_NE(d.device, nullptr) << "no device";
        ASSERT_NO_FATAL_FAILURE(CopyShaders());
        gfx::Blob* vertexCode = nullptr;
        gfx::Blob* pixelCode = nullptr;
        // The path is relative to the current folder, where CopyShaders has just put the file, so
        // the copy has to come first.
        ASSERT_EQ(gfx::CompileShaderFromFile(u".\\Shaders\\main.hlsl", "VShader", "vs_4_0", &vertexCode), 0);
        ASSERT_EQ(gfx::CompileShaderFromFile(u".\\Shaders\\main.hlsl", "PShader", "ps_4_0", &pixelCode), 0);
        ASSERT_EQ(gfx::CreateVertexShader(d.device, gfx::BlobData(vertexCode), gfx::BlobSize(vertexCode), &vertexShader), 0);
        ASSERT_EQ(gfx::CreatePixelShader(d.device, gfx::BlobData(pixelCode), gfx::BlobSize(pixelCode), &pixelShader), 0);
        // kAppendAligned places COLOR right behind the 12-byte POSITION, at offset 12. The
        // lower-case layout in InputLayoutMustSupplyEveryInputTheShaderReads spells the same
        // offset out.
        const gfx::InputElement elements[2] = {
            {"POSITION", 0, gfx::Format::R32G32B32Float, 0, 0, 0, 0},
            {"COLOR", 0, gfx::Format::R32G32B32A32Float, 0, gfx::kAppendAligned, 0, 0},
        };
        // The layout is checked against the inputs of the compiled vertex stage, so vertexCode has
        // to live until this call is done.
        ASSERT_EQ(gfx::CreateInputLayout(d.device, elements, 2, gfx::BlobData(vertexCode), gfx::BlobSize(vertexCode),
                                         &layout),
                  0);
        gfx::Release(vertexCode);
        gfx::Release(pixelCode);
        // Room for 64 vertices, 64 * 28 = 1792 bytes. A list given to DrawTriangles has to fit in
        // it; the longest one here has six. Dynamic usage with CPU write access is what allows the
        // WriteDiscard maps.
        const gfx::BufferDesc vertexDesc{64 * sizeof(Vertex), gfx::Usage::Dynamic, gfx::kBindVertexBuffer,
                                         gfx::kCpuAccessWrite, 0, 0};
        ASSERT_EQ(gfx::CreateBuffer(d.device, vertexDesc, &vertices), 0);
        const gfx::BufferDesc constantDesc{sizeof(Constants), gfx::Usage::Dynamic, gfx::kBindConstantBuffer,
                                           gfx::kCpuAccessWrite, 0, 0};
        ASSERT_EQ(gfx::CreateBuffer(d.device, constantDesc, &constants), 0);

        // Everything is bound again for each test because the context keeps the state of the one
        // before: ViewportLimitsTheDraw, for example, ends with a viewport of half the width.
        gfx::OMSetRenderTargets(d.context, d.target, d.depth);
        // A null state selects Direct3D's defaults: depth test on, nearer passes, depth written.
        // The depth checks below rest on that.
        gfx::OMSetDepthStencilState(d.context, nullptr, 0);
        // A null blend state means blending is off, so a drawn pixel takes the shader's colour
        // unchanged; the mask lets all samples through.
        gfx::OMSetBlendState(d.context, nullptr, nullptr, 0xFFFFFFFFu);
        gfx::RSSetViewport(d.context, {0, 0, linux_test::kWidth, linux_test::kHeight, 0, 1});
        gfx::VSSetShader(d.context, vertexShader);
        gfx::PSSetShader(d.context, pixelShader);
        gfx::IASetInputLayout(d.context, layout);
        gfx::IASetVertexBuffer(d.context, 0, vertices, sizeof(Vertex), 0);
        gfx::IASetPrimitiveTopology(d.context, gfx::Topology::TriangleList);
        gfx::VSSetConstantBuffer(d.context, 0, constants);
        // Colour and depth are both cleared, since pixels or depths left by an earlier test could
        // let a check pass or hide a triangle.
        gfx::ClearRenderTargetView(d.context, d.target, kClear);
        gfx::ClearDepthStencilView(d.context, d.depth, gfx::kClearDepth, 1.0f, 0);
        // White is neutral in the shader's multiplication, so vertex colours reach the target as
        // written unless a test sets another draw colour. The call needs the constant buffer made
        // above.
        SetDrawColor(1, 1, 1, 1);
    }

    // Releases what SetUp created and leaves the device, context and views in d alone, because the
    // next test uses them again.
    void TearDown() override
    {
        gfx::Release(vertexShader);
        gfx::Release(pixelShader);
        gfx::Release(layout);
        gfx::Release(vertices);
        gfx::Release(constants);
    }

    // Writes the whole block, not just the colour: WriteDiscard leaves the old contents undefined,
    // so the matrices have to be supplied each time. They are identities, which lets the tests
    // give vertex positions directly in clip space.
    void SetDrawColor(float r, float g, float b, float a)
    {
        Constants block{};
        // In a 4x4 matrix stored as 16 floats, indices 0, 5, 10 and 15 are the diagonal. An
        // identity is its own transpose, so row or column order makes no difference here.
        for (int i = 0; i < 4; ++i)
            block.world[i * 5] = block.view[i * 5] = block.projection[i * 5] = 1.0f;
        block.color[0] = r;
        block.color[1] = g;
        block.color[2] = b;
        block.color[3] = a;
        void* mapped = nullptr;
        ASSERT_EQ(gfx::Map(d.context, constants, gfx::MapType::WriteDiscard, &mapped), 0);
        std::memcpy(mapped, &block, sizeof block);
        gfx::Unmap(d.context, constants);
    }

    // Puts the list at the start of the vertex buffer and draws it from vertex 0, three vertices
    // to a triangle. Each call discards what the previous one wrote, so two calls in a row also
    // exercise the buffer's discard behaviour.
    void DrawTriangles(std::initializer_list<Vertex> list)
    {
        void* mapped = nullptr;
        ASSERT_EQ(gfx::Map(d.context, vertices, gfx::MapType::WriteDiscard, &mapped), 0);
        std::memcpy(mapped, list.begin(), list.size() * sizeof(Vertex));
        gfx::Unmap(d.context, vertices);
        gfx::Draw(d.context, static_cast<uint32_t>(list.size()), 0);
    }

    // Centre of the left and right quarters, top and bottom quarters, in Direct3D pixels.
    static Pixel Left() { return BackBufferPixel(linux_test::kWidth / 4, linux_test::kHeight / 2); }
    static Pixel Right() { return BackBufferPixel(3 * linux_test::kWidth / 4, linux_test::kHeight / 2); }
    static Pixel Centre() { return BackBufferPixel(linux_test::kWidth / 2, linux_test::kHeight / 2); }
};

// A triangle around the centre, clockwise or counter-clockwise as seen on the screen.
Vertex V(float x, float y, float z, float r, float g, float b) { return {x, y, z, r, g, b, 1}; }

// The back buffer is drawn straight into the window while the window can hold it (the same size,
// a 32-bit depth buffer, a depth view of the buffer's size), and into its texture otherwise:
// either way a partial viewport, the depth test and the rows come out as in Direct3D.
TEST_F(DeviceOnScreen, BackBufferInTheWindowOrInItsTextureDrawsTheSamePixels)
{
    using linux_test::kHeight;
    using linux_test::kWidth;
    gfx::Texture2D* back = nullptr;
    // The buffer is fetched for its inWindow flag, which tells which of the two paths is in use.
    // The reference is released at the end of the test.
    ASSERT_EQ(gfx::GetSwapChainBuffer(d.swapChain, 0, &back), 0);
    // A depth view of another size keeps the buffer in its texture.
    const gfx::TextureDesc otherSize{kWidth * 2, kHeight * 2, 1, 1, gfx::Format::D32Float, 1, 0,
                                     gfx::Usage::Default, gfx::kBindDepthStencil, 0, 0};
    // Twice the width and height of the target, which is enough to rule out drawing straight into
    // the window.
    gfx::Texture2D* otherTexture = nullptr;
    gfx::DepthStencilView* otherDepth = nullptr;
    ASSERT_EQ(gfx::CreateTexture2D(d.device, otherSize, &otherTexture), 0);
    const gfx::DepthStencilViewDesc view{gfx::Format::D32Float, gfx::kDsvDimensionTexture2D, 0, 0};
    ASSERT_EQ(gfx::CreateDepthStencilView(d.device, otherTexture, view, &otherDepth), 0);
    for (const bool inWindow : {true, false}) {
        // The depth view is the one thing that differs between the rounds; the drawing and the
        // expected pixels are the same.
        gfx::DepthStencilView* depth = inWindow ? d.depth : otherDepth;
        gfx::OMSetRenderTargets(d.context, d.target, depth);
        // Without this check both rounds could take the same path and the test would still pass.
        EXPECT_EQ(back->inWindow, inWindow) << "Xvfb's windows have a 32-bit depth buffer";
        gfx::ClearRenderTargetView(d.context, d.target, kClear);
        gfx::ClearDepthStencilView(d.context, depth, gfx::kClearDepth, 1.0f, 0);
        // The top-left quarter only: a near red, then a farther green that the depth test hides.
        gfx::RSSetViewport(d.context, {0, 0, kWidth / 2.0f, kHeight / 2.0f, 0, 1});
        // The corners at 3 make one triangle cover the whole viewport: its long edge runs along x
        // + y = 2 and just touches the corner (1, 1). Going up first and then right, it is
        // clockwise and so not culled.
        DrawTriangles({V(-1, -1, 0.25f, 1, 0, 0), V(-1, 3, 0.25f, 1, 0, 0), V(3, -1, 0.25f, 1, 0, 0)});
        // Depth 0.75 is behind the 0.25 already stored, so red has to stay. Green at topLeft would
        // mean the depth buffer is not in use on this path.
        DrawTriangles({V(-1, -1, 0.75f, 0, 1, 0), V(-1, 3, 0.75f, 0, 1, 0), V(3, -1, 0.75f, 0, 1, 0)});
        const Pixel topLeft = BackBufferPixel(kWidth / 4, kHeight / 4);
        // These two pixels lie outside the quarter. A viewport placed from the bottom, as OpenGL
        // counts rows, would colour bottomLeft instead of topLeft.
        const Pixel bottomLeft = BackBufferPixel(kWidth / 4, 3 * kHeight / 4);
        const Pixel topRight = BackBufferPixel(3 * kWidth / 4, kHeight / 4);
        EXPECT_TRUE(Near(topLeft, 255, 0, 0)) << inWindow << " " << Describe(topLeft);
        EXPECT_TRUE(IsClear(bottomLeft)) << inWindow << " " << Describe(bottomLeft);
        EXPECT_TRUE(IsClear(topRight)) << inWindow << " " << Describe(topRight);
        // The quarter's first row and column are drawn, the row below it is not.
        EXPECT_TRUE(Near(BackBufferPixel(0, 0), 255, 0, 0)) << inWindow;
        // The last pixel inside the quarter, followed by the one directly below it: a viewport off
        // by a single row fails one of the two checks.
        EXPECT_TRUE(Near(BackBufferPixel(kWidth / 2 - 1, kHeight / 2 - 1), 255, 0, 0)) << inWindow;
        EXPECT_TRUE(IsClear(BackBufferPixel(kWidth / 2 - 1, kHeight / 2))) << inWindow;
        // The full viewport is put back and the frame presented in each round, so both paths are
        // also taken through Present. The next round clears before it draws.
        gfx::RSSetViewport(d.context, {0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight), 0, 1});
        EXPECT_EQ(gfx::Present(d.swapChain, 0, 0), 0);
    }
    // The shared context goes back to its usual depth view before the other one is released.
    gfx::OMSetRenderTargets(d.context, d.target, d.depth);
    gfx::Release(otherDepth);
    gfx::Release(otherTexture);
    gfx::Release(back);
}

// Draws nothing: the colour comes from the clear at the end of SetUp, which the other tests take
// for granted.
TEST_F(DeviceOnScreen, ClearFillsTheTarget)
{
    const Pixel p = Centre();
    EXPECT_TRUE(IsClear(p)) << Describe(p);
}

TEST_F(DeviceOnScreen, ProgramShaderMultipliesVertexColorByTheBlocksDrawColor)
{
    // The vertex colour halves green and the block halves blue, so each source shows in a channel
    // of its own: (1, 0.5, 1) * (1, 1, 0.5) = (1, 0.5, 0.5), or about 255, 128, 128.
    SetDrawColor(1.0f, 1.0f, 0.5f, 1.0f);
    DrawTriangles({V(-1, -1, 0.5f, 1, 0.5f, 1), V(0, 3, 0.5f, 1, 0.5f, 1), V(3, -1, 0.5f, 1, 0.5f, 1)});
    const Pixel p = Centre();
    EXPECT_TRUE(Near(p, 255, 128, 128)) << Describe(p);
}

TEST_F(DeviceOnScreen, ClockwiseOnScreenIsTheFrontAndBackFacesAreCulled)
{
    // Both cases use the same three points around the centre and differ in their order alone, so
    // only the winding can change the result.
    const struct {
        const char* what;
        Vertex a, b, c;
        bool drawn;
    } cases[] = {
        {"clockwise", V(-0.5f, -0.5f, 0.5f, 1, 0, 0), V(0, 0.5f, 0.5f, 1, 0, 0), V(0.5f, -0.5f, 0.5f, 1, 0, 0), true},
        {"counter-clockwise", V(-0.5f, -0.5f, 0.5f, 1, 0, 0), V(0.5f, -0.5f, 0.5f, 1, 0, 0), V(0, 0.5f, 0.5f, 1, 0, 0),
         false},
    };
    for (const auto& c : cases) {
        gfx::ClearRenderTargetView(d.context, d.target, kClear);
        // Both triangles lie at depth 0.5. Without a fresh depth buffer the second would fail the
        // depth test against the first, and the case would pass even with culling broken.
        gfx::ClearDepthStencilView(d.context, d.depth, gfx::kClearDepth, 1.0f, 0);
        DrawTriangles({c.a, c.b, c.c});
        const Pixel p = Centre();
        EXPECT_EQ(Near(p, 255, 0, 0), c.drawn) << c.what << ": " << Describe(p);
    }
}

TEST_F(DeviceOnScreen, ClipSpaceUpIsTheTopRow)
{
    // Only the upper half of clip space: the top rows of the target, not the bottom ones.
    DrawTriangles({V(-1, 0.2f, 0.5f, 0, 1, 0), V(-1, 1, 0.5f, 0, 1, 0), V(1, 1, 0.5f, 0, 1, 0),
                   V(-1, 0.2f, 0.5f, 0, 1, 0), V(1, 1, 0.5f, 0, 1, 0), V(1, 0.2f, 0.5f, 0, 1, 0)});
    // The rectangle reaches from y = 0.2 to y = 1, which is the upper 40 percent of the rows: (1 -
    // 0.2) / 2 = 0.4. Row 10 from the top lies in it and row 10 from the bottom does not; an image
    // upside down would swap the results.
    const Pixel top = BackBufferPixel(linux_test::kWidth / 2, 10);
    const Pixel bottom = BackBufferPixel(linux_test::kWidth / 2, linux_test::kHeight - 10);
    EXPECT_TRUE(Near(top, 0, 255, 0)) << "top " << Describe(top);
    EXPECT_TRUE(IsClear(bottom)) << "bottom " << Describe(bottom);
}

TEST_F(DeviceOnScreen, DepthRunsFromZeroToOneAndTheNearerDrawWins)
{
    // Behind the near plane of Direct3D's clip space (z < 0): clipped.
    DrawTriangles({V(-1, -1, -0.5f, 1, 0, 0), V(-1, 1, -0.5f, 1, 0, 0), V(1, 1, -0.5f, 1, 0, 0)});
    // The triangle covers the upper left half of the target, where this pixel lies. OpenGL's usual
    // clip range from -w to w would keep z = -0.5 and paint it red.
    EXPECT_TRUE(IsClear(BackBufferPixel(20, 20))) << Describe(BackBufferPixel(20, 20));
    // Far red, then near green, then farther blue: green stays.
    const auto quad = [this](float z, float r, float g, float b) {
        // Two clockwise triangles that together fill the target at one depth.
        DrawTriangles({V(-1, -1, z, r, g, b), V(-1, 1, z, r, g, b), V(1, 1, z, r, g, b), V(-1, -1, z, r, g, b),
                       V(1, 1, z, r, g, b), V(1, -1, z, r, g, b)});
    };
    quad(0.8f, 1, 0, 0);
    quad(0.2f, 0, 1, 0);
    // Depth 0.5 lies between the other two and is drawn last: without a depth test blue would
    // cover green. Red at 0.8 passes against the cleared 1.0, green at 0.2 passes against 0.8, and
    // blue fails against 0.2.
    quad(0.5f, 0, 0, 1);
    const Pixel p = Centre();
    EXPECT_TRUE(Near(p, 0, 255, 0)) << Describe(p);
}

TEST_F(DeviceOnScreen, WriteDiscardKeepsTheDataOfDrawsAlreadyIssued)
{
    // Both calls map the same vertex buffer with nothing read back in between. If the second map
    // overwrote the storage of the first draw, the yellow triangle would be lost and the left
    // pixel would show the clear colour.
    DrawTriangles({V(-1, -1, 0.5f, 1, 1, 0), V(-1, 1, 0.5f, 1, 1, 0), V(0, 0, 0.5f, 1, 1, 0)});
    DrawTriangles({V(1, 1, 0.5f, 0, 1, 1), V(1, -1, 0.5f, 0, 1, 1), V(0, 0, 0.5f, 0, 1, 1)});
    EXPECT_TRUE(Near(Left(), 255, 255, 0)) << Describe(Left());
    EXPECT_TRUE(Near(Right(), 0, 255, 255)) << Describe(Right());
}

TEST_F(DeviceOnScreen, ViewportLimitsTheDraw)
{
    // The triangle would cover the whole target under a full viewport. Here clip-space x = 1 falls
    // on the middle column, so the right half keeps the clear colour.
    gfx::RSSetViewport(d.context, {0, 0, linux_test::kWidth / 2.0f, linux_test::kHeight, 0, 1});
    DrawTriangles({V(-1, -1, 0.5f, 1, 1, 1), V(-1, 3, 0.5f, 1, 1, 1), V(3, -1, 0.5f, 1, 1, 1)});
    EXPECT_TRUE(Near(Left(), 255, 255, 255)) << Describe(Left());
    EXPECT_TRUE(IsClear(Right())) << Describe(Right());
}

TEST_F(DeviceOnScreen, AlphaBlendingMixesWithTheTarget)
{
    gfx::BlendDesc desc{};
    // Colour is source * alpha + target * (1 - alpha), while alpha itself is taken from the source
    // unchanged. The mask 0x0F writes all four channels.
    desc.target0 = {true, gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha, gfx::BlendOp::Add,
                    gfx::Blend::One, gfx::Blend::Zero, gfx::BlendOp::Add, 0x0F};
    gfx::BlendState* blend = nullptr;
    ASSERT_EQ(gfx::CreateBlendState(d.device, desc, &blend), 0);
    gfx::OMSetBlendState(d.context, blend, nullptr, 0xFFFFFFFFu);
    // The vertices are written out because V sets alpha to 1, and this test needs 0.5.
    DrawTriangles({{-1, -1, 0.5f, 1, 1, 1, 0.5f}, {-1, 3, 0.5f, 1, 1, 1, 0.5f}, {3, -1, 0.5f, 1, 1, 1, 0.5f}});
    const Pixel p = Centre();
    // White at half alpha over the clear colour gives 127.5 + 0 = 127.5 for red, 127.5 + 25.5 =
    // 153 for green and 127.5 + 51 = 178.5 for blue; the wider tolerance of 3 covers the rounding.
    EXPECT_TRUE(Near(p, 128, 153, 178, 3)) << Describe(p);
    // Blending is turned off on the shared context before the state object is released.
    gfx::OMSetBlendState(d.context, nullptr, nullptr, 0xFFFFFFFFu);
    gfx::Release(blend);
}

TEST_F(DeviceOnScreen, ShaderFilesThatCannotBeCompiledFailWithTheCodesOfWindows)
{
    std::ofstream("Shaders/broken.hlsl") << "float4 VShader( : {";
    std::filesystem::remove("Shaders/fifo.hlsl");
    ASSERT_TRUE(MakeFifo("Shaders/fifo.hlsl"));
    std::filesystem::create_directories("Shaders/folder.hlsl");
    const struct {
        const char16_t* path;
        const char* entry;
        const char* profile;
        uint32_t code;
    } cases[] = {
        {u".\\Shaders\\missing.hlsl", "VShader", "vs_4_0", 0x80070002u},   // file not found
        {u".\\Shaders\\fifo.hlsl", "VShader", "vs_4_0", 0x80070057u},     // no regular file: not waited on
        {u".\\Shaders\\folder.hlsl", "VShader", "vs_4_0", 0x8007010Bu},   // a directory
        {u".\\Shaders\\broken.hlsl", "VShader", "vs_4_0", 0x80004005u},
        {u".\\Shaders\\main.hlsl", "NoSuchEntry", "vs_4_0", 0x80004005u},
        {u".\\Shaders\\main.hlsl", "VShader", "gs_4_0", 0x80004005u},
    };
    for (const auto& c : cases) {
        gfx::Blob* blob = nullptr;
        Result result = 0;
        EXPECT_FALSE(WaitedOnFifo("Shaders/fifo.hlsl",
                                  [&] { result = gfx::CompileShaderFromFile(c.path, c.entry, c.profile, &blob); }));
        EXPECT_EQ(static_cast<uint32_t>(result), c.code) << c.entry << " " << c.profile;
        EXPECT_EQ(blob, nullptr);
    }
    std::filesystem::remove("Shaders/fifo.hlsl");
    std::filesystem::remove("Shaders/folder.hlsl");
}

// Sources that take glslang's parser deeper than a thread's usual stack, or its preprocessor
// beyond any memory: within the bounds a valid one compiles, beyond them each fails as a source
// that does not compile, and the compiler still works afterwards.
TEST_F(DeviceOnScreen, ShadersThatWouldExhaustTheCompilerCompileWithinItsBoundsOrFail)
{
    const auto nested = [](size_t depth) {
        return "float4 VShader(float4 p : POSITION) : SV_POSITION { return p * " + std::string(depth, '(') + "1" +
               std::string(depth, ')') + "; }";
    };
    std::string doubling = "#define A0 p.x\n";
    for (int i = 1; i <= 40; ++i)
        doubling += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + "+A" + std::to_string(i - 1) + "\n";
    doubling += "float4 VShader(float4 p : POSITION) : SV_POSITION { return p * A40; }";
    std::string listed = "#define L0 p.x\n";
    for (int i = 1; i <= 40; ++i)
        listed += "#define L" + std::to_string(i) + " L" + std::to_string(i - 1) + ",L" + std::to_string(i - 1) + "\n";
    listed += "float4 VShader(float4 p : POSITION) : SV_POSITION { float a[] = {L40}; return p * a[0]; }";
    const struct {
        const char* name;
        std::string source;
        uint32_t code;
    } cases[] = {
        {"nested-10000", nested(10000), 0},           // 62,528 frames deep in glslang: beyond 8 MiB
        {"nested-30000", nested(30000), 0},           // the deepest the 64 KiB after macros allows
        {"nested-40000", nested(40000), 0x80004005u}, // beyond it
        {"doubling", doubling, 0x80004005u},
        {"listed", listed, 0x80004005u},
    };
    for (const auto& c : cases) {
        std::ofstream(std::string("Shaders/") + c.name + ".hlsl") << c.source;
        std::u16string path = u".\\Shaders\\";
        for (const char* p = c.name; *p; ++p)
            path += static_cast<char16_t>(*p);
        path += u".hlsl";
        gfx::Blob* blob = nullptr;
        EXPECT_EQ(static_cast<uint32_t>(gfx::CompileShaderFromFile(path.c_str(), "VShader", "vs_4_0", &blob)), c.code)
            << c.name;
        EXPECT_EQ(blob != nullptr, c.code == 0) << c.name;
        if (blob)
            gfx::Release(blob);
    }
    gfx::Blob* blob = nullptr;
    ASSERT_EQ(gfx::CompileShaderFromFile(u".\\Shaders\\main.hlsl", "PShader", "ps_4_0", &blob), 0);
    gfx::Release(blob);
}

TEST_F(DeviceOnScreen, AllThreeProgramShadersCompileAndLink)
{
    for (const char16_t* path : {u".\\Shaders\\main.hlsl", u".\\Shaders\\test.hlsl", u".\\Shaders\\plain.hlsl"}) {
        gfx::Blob* vs = nullptr;
        gfx::Blob* ps = nullptr;
        ASSERT_EQ(gfx::CompileShaderFromFile(path, "VShader", "vs_4_0", &vs), 0);
        ASSERT_EQ(gfx::CompileShaderFromFile(path, "PShader", "ps_4_0", &ps), 0);
        gfx::VertexShader* vertex = nullptr;
        gfx::PixelShader* pixel = nullptr;
        EXPECT_EQ(gfx::CreateVertexShader(d.device, gfx::BlobData(vs), gfx::BlobSize(vs), &vertex), 0);
        EXPECT_EQ(gfx::CreatePixelShader(d.device, gfx::BlobData(ps), gfx::BlobSize(ps), &pixel), 0);
        // A pixel stage's code is no vertex stage.
        gfx::VertexShader* wrong = nullptr;
        // 0x80070057 is Windows' code for an invalid argument.
        EXPECT_EQ(static_cast<uint32_t>(gfx::CreateVertexShader(d.device, gfx::BlobData(ps), gfx::BlobSize(ps), &wrong)),
                  0x80070057u);
        // Creating the stages one by one does not show that they fit together; binding both and
        // drawing does. The input layout is still the one SetUp made from main.hlsl, so the other
        // two files have to accept the same inputs.
        gfx::VSSetShader(d.context, vertex);
        gfx::PSSetShader(d.context, pixel);
        DrawTriangles({V(-1, -1, 0.5f, 0, 0, 1), V(-1, 3, 0.5f, 0, 0, 1), V(3, -1, 0.5f, 0, 0, 1)});
        EXPECT_TRUE(Near(Centre(), 0, 0, 255)) << Describe(Centre());
        gfx::ClearRenderTargetView(d.context, d.target, kClear);
        // The next file's triangle has the same depth of 0.5 and would be rejected without this
        // clear. The colour clear beside it keeps this round's blue from passing for the next
        // one's.
        gfx::ClearDepthStencilView(d.context, d.depth, gfx::kClearDepth, 1.0f, 0);
        gfx::Release(vertex);
        gfx::Release(pixel);
        gfx::Release(vs);
        gfx::Release(ps);
    }
}

// The start-up warm-up compiles in glslang on its own thread while the program compiles its
// shader files: every translation made beside it is byte for byte the one made alone.
TEST_F(DeviceOnScreen, ShaderTranslationsBesideTheStartUpWarmUpAreTheSameAsAlone)
{
    struct Stage {
        const char16_t* path;
        const char* entry;
        const char* profile;
    };
    // Three files with two stages each give six entries, and translate returns its texts in the
    // same order.
    std::vector<Stage> stages;
    for (const char16_t* path : {u".\\Shaders\\main.hlsl", u".\\Shaders\\test.hlsl", u".\\Shaders\\plain.hlsl"}) {
        stages.push_back({path, "VShader", "vs_4_0"});
        stages.push_back({path, "PShader", "ps_4_0"});
    }
    // Compiles all six stages and returns their code. It checks with EXPECT because ASSERT returns
    // without a value, which a lambda that returns a vector cannot do.
    auto translate = [&] {
        std::vector<std::string> texts;
        for (const Stage& s : stages) {
            gfx::Blob* blob = nullptr;
            EXPECT_EQ(gfx::CompileShaderFromFile(s.path, s.entry, s.profile, &blob), 0) << s.entry;
            // The blob's size is passed along, so zero bytes do not cut the comparison short. A
            // failed stage adds an empty text, which keeps the later ones at their places.
            texts.emplace_back(blob ? static_cast<const char*>(gfx::BlobData(blob)) : "",
                               blob ? gfx::BlobSize(blob) : 0);
            gfx::Release(blob);
        }
        return texts;
    };
    // The reference set is made before any warm-up object of this test exists.
    const std::vector<std::string> alone = translate();
    // How far the two threads overlap differs from run to run, so three rounds give a clash more
    // chances to show.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> beside;
        {
            // Nothing calls the object; it matters by being alive. It is constructed just before
            // the translations and destroyed at the closing brace, before the comparison.
            const linux_backend::StartUpWarmUp warmUp;
            beside = translate();
        }
        EXPECT_EQ(beside, alone) << "round " << round;
    }
}

TEST_F(DeviceOnScreen, InputLayoutMustSupplyEveryInputTheShaderReads)
{
    gfx::Blob* code = nullptr;
    ASSERT_EQ(gfx::CompileShaderFromFile(u".\\Shaders\\main.hlsl", "VShader", "vs_4_0", &code), 0);
    // Leaves out COLOR, which main.hlsl's vertex stage reads.
    const gfx::InputElement positionOnly[1] = {{"POSITION", 0, gfx::Format::R32G32B32Float, 0, 0, 0, 0}};
    const gfx::InputElement lowerCase[2] = {{"position", 0, gfx::Format::R32G32B32Float, 0, 0, 0, 0},
                                            {"color", 0, gfx::Format::R32G32B32A32Float, 0, 12, 0, 0}};
    gfx::InputLayout* made = nullptr;
    EXPECT_EQ(static_cast<uint32_t>(gfx::CreateInputLayout(d.device, positionOnly, 1, gfx::BlobData(code),
                                                           gfx::BlobSize(code), &made)),
              0x80070057u);
    // Semantics match without regard to case, as in Direct3D.
    EXPECT_EQ(gfx::CreateInputLayout(d.device, lowerCase, 2, gfx::BlobData(code), gfx::BlobSize(code), &made), 0);
    gfx::Release(made);
    gfx::Release(code);
}

TEST_F(DeviceOnScreen, TextIsDrawnAndThePipelineStateIsPutBack)
{
    gfx::FontFactory* factory = nullptr;
    ASSERT_EQ(gfx::CreateFontFactory(gfx::kFontLibraryVersion, &factory), 0);
    gfx::Font* font = nullptr;
    ASSERT_EQ(gfx::CreateFontWrapper(factory, d.device, u"Courier", &font), 0);
    // White text with its top left corner at (10, 10); the box counted below starts there and is
    // 70 pixels wide and 20 high.
    gfx::DrawString(font, d.context, u"WWWWWW", 20.0f, 10.0f, 10.0f, 0xFFFFFFFFu, 0);
    // The clear colour has no red, so a red value above 200 must come from the text. Forty of the
    // 1400 pixels are enough, which leaves room for differences in glyph shape and smoothing.
    int bright = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 80; ++x)
            bright += BackBufferPixel(x, y).r > 200 ? 1 : 0;
    EXPECT_GT(bright, 40) << "white text pixels in the box the string covers";
    EXPECT_TRUE(IsClear(BackBufferPixel(200, 100))) << "text drawn far from where it was asked";

    // The program's shaders, layout and culling are back: a counter-clockwise triangle stays culled
    // and a clockwise one is drawn with the program's colours.
    DrawTriangles({V(-0.5f, -0.5f, 0.5f, 1, 0, 0), V(0.5f, -0.5f, 0.5f, 1, 0, 0), V(0, 0.5f, 0.5f, 1, 0, 0)});
    // Had the text renderer left culling off, this triangle would show. As it is culled it writes
    // no depth either, so the next one can pass the depth test at the same 0.5.
    EXPECT_TRUE(IsClear(Centre())) << Describe(Centre());
    DrawTriangles({V(-0.5f, -0.5f, 0.5f, 1, 0, 0), V(0, 0.5f, 0.5f, 1, 0, 0), V(0.5f, -0.5f, 0.5f, 1, 0, 0)});
    EXPECT_TRUE(Near(Centre(), 255, 0, 0)) << Describe(Centre());
    gfx::Release(font);
    gfx::Release(factory);
}

TEST(Fonts, FamiliesResolveToTheirMetricCompatibleFacesOrFail)
{
    linux_test::Device& d = SharedDevice();
    ASSERT_NE(d.device, nullptr);
    gfx::FontFactory* factory = nullptr;
    ASSERT_EQ(gfx::CreateFontFactory(gfx::kFontLibraryVersion, &factory), 0);
    // An unknown family has to fail with 0x88985002, DirectWrite's code for a missing font, and
    // not fall back to some other face.
    const struct {
        const char16_t* family;
        uint32_t code;
    } cases[] = {
        {u"Arial", 0}, {u"Courier", 0}, {u"Times New Roman", 0}, {u"No Such Family Anywhere", 0x88985002u},
    };
    for (const auto& c : cases) {
        gfx::Font* font = nullptr;
        EXPECT_EQ(static_cast<uint32_t>(gfx::CreateFontWrapper(factory, d.device, c.family, &font)), c.code);
        // Success and a font object go together: neither may come without the other.
        EXPECT_EQ(font != nullptr, c.code == 0);
        gfx::Release(font);
    }
    // Failure codes are negative as signed numbers, so any of them satisfies this check for a
    // version that is not supported.
    EXPECT_LT(gfx::CreateFontFactory(gfx::kFontLibraryVersion + 1, &factory), 0);
    gfx::Release(factory);
}

TEST(DisplayModes, TheDesktopsModeIsListedSmallestFirst)
{
    gfx::Factory* factory = nullptr;
    gfx::Adapter* adapter = nullptr;
    gfx::Output* output = nullptr;
    ASSERT_EQ(gfx::CreateFactory(&factory), 0);
    ASSERT_EQ(gfx::EnumAdapters(factory, 0, &adapter), 0);
    ASSERT_EQ(gfx::EnumOutputs(adapter, 0, &output), 0);
    gfx::Adapter* second = nullptr;
    // 0x887A0002 is DXGI's "not found". Programs list adapters by counting up until they get it,
    // so index 1 has to end the list.
    EXPECT_EQ(static_cast<uint32_t>(gfx::EnumAdapters(factory, 1, &second)), 0x887A0002u);
    uint32_t count = 0;
    // With no array the call reports just the number of modes; the second call fills an array of
    // that size.
    ASSERT_EQ(gfx::GetDisplayModeList(output, gfx::Format::R8G8B8A8Unorm, gfx::kEnumModesInterlaced, &count, nullptr), 0);
    ASSERT_GT(count, 0u);
    std::vector<gfx::DisplayMode> modes(count);
    ASSERT_EQ(gfx::GetDisplayModeList(output, gfx::Format::R8G8B8A8Unorm, 1, &count, modes.data()), 0);
    const WindowRect desktop = DesktopRect();
    bool found = false;
    for (size_t i = 0; i < modes.size(); ++i) {
        // Right and bottom serve as width and height, which holds because the desktop's rectangle
        // starts at 0, 0.
        found |= modes[i].width == static_cast<uint32_t>(desktop.right) &&
                 modes[i].height == static_cast<uint32_t>(desktop.bottom);
        // Neighbours may have equal widths, since modes can share a width and differ in height.
        // Heights are not compared.
        if (i > 0) {
            EXPECT_LE(modes[i - 1].width, modes[i].width);
        }
    }
    EXPECT_TRUE(found) << desktop.right << "x" << desktop.bottom << " not among " << count << " modes";
    // The amount depends on the machine, so the test checks that the query succeeds and not the
    // number.
    uint64_t memory = 0;
    EXPECT_EQ(gfx::GetDedicatedVideoMemory(adapter, &memory), 0);
    gfx::Release(output);
    gfx::Release(adapter);
    gfx::Release(factory);
}

} // namespace
