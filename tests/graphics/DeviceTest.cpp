// What the graphics stages create, bind and release, and in which order.
#include "tests/support/HeadlessRun.h"
#include "tests/support/StartedGraphics.h"
#include "shell/Text.h"
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Returns the names of the logged calls from the first `first` up to the next `last`, both
// included. Without a `last` the list runs to the end of the log, and without a `first` it is
// empty, so a missing call shows up as a failed comparison.
std::vector<std::string_view> OpsBetween(std::string_view first, std::string_view last)
{
    std::vector<std::string_view> ops;
    bool inside = false;
    for (const auto& call : headless::Calls()) {
        inside = inside || call.op == first;
        if (inside)
            ops.push_back(call.op);
        if (inside && call.op == last)
            break;
    }
    return ops;
}

// Runs one frame and keeps the device objects as they were while the frame ran (shutdown
// clears the App's handles).
GraphicsDevice RunAndKeepDevice(HeadlessRun& run)
{
    // A copy of the handles, which serve afterwards as keys for looking up descriptions and
    // release state in the headless layer.
    GraphicsDevice kept;
    run.OnFrame([&kept](App& app, int) { kept = app.graphics.device; });
    run.Run(0);
    return kept;
}

// A settings text and the swap chain it must lead to. The size also applies to the depth buffer
// and the viewport.
struct SwapChainCase {
    const char* config;
    uint32_t refreshNumerator, refreshDenominator, bufferCount;
    bool windowed;
    uint32_t width, height;
};

class SwapChain : public ::testing::TestWithParam<SwapChainCase> {};

TEST_P(SwapChain, DescribedFromTheSettings)
{
    const SwapChainCase& c = GetParam();
    HeadlessRun run;
    run.Config(c.config);
    headless::SetDesktopSize(1280, 720);
    // Only the first mode has the desktop's size, so its 59940/1000 (59.94 Hz) must be chosen over
    // the 60/1 of the larger one.
    headless::Gpu().displayModes = {{1280, 720, 59940, 1000, gfx::Format::R8G8B8A8Unorm, 0, 0},
                                    {1920, 1080, 60, 1, gfx::Format::R8G8B8A8Unorm, 0, 0}};
    const GraphicsDevice d = RunAndKeepDevice(run);
    const gfx::SwapChainDesc& s = headless::DescOf(d.swapChain);
    EXPECT_EQ(s.refreshNumerator, c.refreshNumerator);
    EXPECT_EQ(s.refreshDenominator, c.refreshDenominator);
    EXPECT_EQ(s.bufferCount, c.bufferCount);
    EXPECT_EQ(s.windowed, c.windowed);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    EXPECT_EQ(s.format, gfx::Format::R8G8B8A8Unorm);
    EXPECT_EQ(s.sampleCount, 1u);
    EXPECT_EQ(s.bufferUsage, gfx::kUsageRenderTargetOutput);
    EXPECT_EQ(s.swapEffect, gfx::kSwapEffectDiscard);
    EXPECT_EQ(s.flags, gfx::kSwapChainAllowModeSwitch);
    const gfx::DeviceDesc& device = headless::DeviceDescOf(d.device);
    EXPECT_EQ(device.driverType, gfx::kDriverTypeHardware);
    EXPECT_EQ(device.featureLevel, gfx::kFeatureLevel11_0);
    EXPECT_EQ(device.sdkVersion, 7u);
    EXPECT_EQ(device.flags, 0u);
    // The depth buffer and viewport have the swap chain's size.
    EXPECT_EQ(headless::DescOf(headless::TextureOf(d.depthStencilView)).width, c.width);
    EXPECT_EQ(headless::CurrentViewport().height, static_cast<float>(c.height));
}

// Without VSync the refresh rate is 0/1. With it, the rate comes from the mode of the desktop's
// size even in a window, where the swap chain itself stays 800 by 600. Only full screen takes over
// the desktop's size, and triple buffering raises the buffer count from 1 to 3.
const SwapChainCase kSwapChainCases[] = {
    {"", 0, 1, 1, true, 800, 600},
    {"[display]\nVSync=1\n", 59940, 1000, 1, true, 800, 600},
    {"[display]\nTripleBuffering=1\n", 0, 1, 3, true, 800, 600},
    {"[display]\nFullscreen=1\nVSync=1\n", 59940, 1000, 1, false, 1280, 720},
};
INSTANTIATE_TEST_SUITE_P(Settings, SwapChain, ::testing::ValuesIn(kSwapChainCases));

TEST(Device, VSyncWithoutAMatchingModeAsksForZeroOverZero)
{
    HeadlessRun run;
    run.Config("[display]\nVSync=1\n");
    headless::Gpu().displayModes = {{1024, 768, 75, 1, gfx::Format::R8G8B8A8Unorm, 0, 0}};
    const gfx::SwapChainDesc& s = headless::DescOf(RunAndKeepDevice(run).swapChain);
    // The denominator tells this case from VSync being off, which asks for 0/1.
    EXPECT_EQ(s.refreshNumerator, 0u);
    EXPECT_EQ(s.refreshDenominator, 0u);
}

TEST(Device, StagesCreateAndBindInOrder)
{
    HeadlessRun run;
    const GraphicsDevice d = RunAndKeepDevice(run);
    // The whole list is compared, so an extra call between these stages fails as well. The two
    // depth states are the on and the off state. The Release drops the reference to the back
    // buffer once the render target view has been made, as the view holds its own.
    EXPECT_EQ(OpsBetween("CreateDeviceAndSwapChain", "OMSetBlendState"),
              (std::vector<std::string_view>{"CreateDeviceAndSwapChain", "CreateTexture2D", "CreateDepthStencilState",
                                             "CreateDepthStencilState", "OMSetDepthStencilState",
                                             "CreateDepthStencilView", "GetSwapChainBuffer", "CreateRenderTargetView",
                                             "Release", "OMSetRenderTargets", "CreateRasterizerState", "RSSetViewport",
                                             "CreateBlendState", "OMSetBlendState"}));
    const gfx::DepthStencilDesc& on = headless::DescOf(d.depthOnState);
    EXPECT_TRUE(on.depthEnable);
    EXPECT_EQ(on.depthWriteMask, gfx::kDepthWriteMaskAll);
    EXPECT_EQ(on.depthFunc, gfx::Comparison::Less);
    EXPECT_FALSE(on.stencilEnable);
    const gfx::DepthStencilDesc& off = headless::DescOf(d.depthOffState);
    EXPECT_FALSE(off.depthEnable);
    // The mask stays the same in the off state because Direct3D neither tests nor writes depth
    // while depthEnable is false.
    EXPECT_EQ(off.depthWriteMask, on.depthWriteMask);
    EXPECT_EQ(headless::DescOf(headless::TextureOf(d.depthStencilView)).format, gfx::Format::D32Float);
    EXPECT_EQ(headless::DescOf(d.depthStencilView).viewDimension, gfx::kDsvDimensionTexture2D);
    const gfx::RasterizerDesc& r = headless::DescOf(d.rasterizerState);
    EXPECT_EQ(r.cullMode, gfx::CullMode::Back);
    EXPECT_FALSE(r.frontCounterClockwise);
    EXPECT_TRUE(r.depthClipEnable);
    // Colour is weighted by the source's alpha: at alpha 0.25 a quarter comes from the source and
    // three quarters from what is already there. The alpha channel is not mixed; One and Zero
    // simply store the source's value.
    const gfx::BlendTargetDesc& b = headless::DescOf(d.alphaBlendState).target0;
    EXPECT_TRUE(b.blendEnable);
    EXPECT_EQ(b.srcBlend, gfx::Blend::SrcAlpha);
    EXPECT_EQ(b.destBlend, gfx::Blend::InvSrcAlpha);
    EXPECT_EQ(b.srcBlendAlpha, gfx::Blend::One);
    EXPECT_EQ(b.destBlendAlpha, gfx::Blend::Zero);
    EXPECT_EQ(b.writeMask, 0x0F);
    // The three shared buffers: sizes, in creation order vertex, constant, index.
    EXPECT_EQ(headless::DescOf(d.vertexBuffer).byteWidth, 14336u);
    // Three 4 × 4 float matrices of 64 bytes and one float4 of 16 make 208, the same block the
    // shaders declare at b0. Changing one side means changing the other.
    EXPECT_EQ(headless::DescOf(d.constantBuffer).byteWidth, 208u);
    EXPECT_EQ(headless::DescOf(d.indexBuffer).byteWidth, 2048u);
    EXPECT_EQ(headless::DescOf(d.indexBuffer).bindFlags, gfx::kBindIndexBuffer);
    // Dynamic usage together with CPU write access is what lets the program refill a buffer by
    // mapping it.
    EXPECT_EQ(headless::DescOf(d.vertexBuffer).usage, gfx::Usage::Dynamic);
    EXPECT_EQ(headless::DescOf(d.constantBuffer).cpuAccessFlags, gfx::kCpuAccessWrite);
}

TEST(Device, FrameStartsWithClearsAndRebinds)
{
    HeadlessRun run;
    run.Run(1);
    const auto& calls = headless::Calls();
    // Frame 1 is an ordinary frame after the first, so its calls show what is repeated per frame.
    // The search gives the position of its first call in the log, and the checks below index from
    // there.
    const auto first = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.frame == 1; });
    ASSERT_NE(first, calls.end());
    const std::vector<std::string_view> expected = {"ClearRenderTargetView", "ClearDepthStencilView",
                                                    "IASetVertexBuffer", "IASetIndexBuffer", "VSSetConstantBuffer"};
    // Only the opening five calls are fixed; whatever the frame does after them is left open.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(first[static_cast<ptrdiff_t>(i)].op, expected[i]);
    EXPECT_EQ(first[0].floats, (std::array<float, 4>{0.0f, 0.2f, 0.4f, 0.0f}));
    // Only depth is cleared, which fits the D32Float buffer without stencil bits. The value 1.0 is
    // the far end, so with the Less comparison anything nearer passes.
    EXPECT_EQ(first[1].value, gfx::kClearDepth);
    EXPECT_EQ(first[1].floats[0], 1.0f);
}

// DXGI requires a swap chain to leave full screen before it is released, so the order matters here
// and not just the number of releases.
TEST(Device, ShutdownReleasesInOrderAfterLeavingFullScreen)
{
    HeadlessRun run;
    run.Config("[display]\nFullscreen=1\n[game]\nDebug=1\n");
    const GraphicsDevice d = RunAndKeepDevice(run);
    EXPECT_EQ(run.app->graphics.device.swapChain, nullptr);
    std::vector<const void*> released;
    bool windowed = false;
    for (const auto& call : headless::Calls()) {
        if (call.op == "SetFullscreenState") {
            EXPECT_EQ(call.value, 0u);
            // The log is walked in order, so an empty list at this point proves that the switch to
            // windowed came before the first release counted here.
            EXPECT_TRUE(released.empty());
            windowed = true;
        }
        // The frame condition keeps out the back buffer's Release during start-up, which would
        // otherwise stand ahead of the swap chain in the list.
        if (call.frame == 0 && call.op == "Release")
            released.push_back(call.object);
    }
    EXPECT_TRUE(windowed);
    // This has to be an ASSERT, because the comparison below takes the first five elements. The
    // order of the factory and the two fonts among themselves is not checked.
    ASSERT_EQ(released.size(), 8u);   // swap chain, device, context, two views; factory, two fonts
    const std::vector<const void*> devices = {d.swapChain, d.device, d.context, d.renderTargetView,
                                              d.depthStencilView};
    EXPECT_EQ(std::vector<const void*>(released.begin(), released.begin() + 5), devices);
    EXPECT_FALSE(headless::IsFullscreen(d.swapChain));
    for (const void* object : released)
        EXPECT_TRUE(headless::IsReleased(object));
    EXPECT_NE(NarrowAscii(headless::ConsoleText()).find("Main loop terminated!\nCleaning D3D11... done\nReleasing files... done\n"),
              std::string::npos);
}

TEST(Device, FixedMatricesFor800By600)
{
    HeadlessRun run;
    run.Run(0);
    const GraphicsState& g = run.app->graphics;
    // The entry is cot(fov / 2) divided by the aspect ratio: 2.41421 / (800 / 600) = 1.81066,
    // which is a vertical field of view of 45 degrees.
    EXPECT_NEAR(g.sceneProjection.m[0][0], 1.81066, 1e-5);
    // The overlay maps pixels to the clip range of width 2, hence 2 / 800 and 2 / 600 on the
    // diagonal.
    EXPECT_FLOAT_EQ(g.overlayProjection.m[0][0], 0.0025f);
    EXPECT_FLOAT_EQ(g.overlayProjection.m[1][1], 0.0033333334f);
    EXPECT_FLOAT_EQ(g.overlayView.m[3][2], 1.0f);
}

// One set of display modes and video memory, with the text expected between the start of the log
// line and its "done", and the refresh rate that is kept.
struct HardwareCase {
    const char* name;
    std::vector<gfx::DisplayMode> modes;
    uint64_t videoMemory;
    const char* logged;
    uint32_t numerator, denominator;
};

class Hardware : public ::testing::TestWithParam<HardwareCase> {};

TEST_P(Hardware, LogsEveryMatchAndKeepsTheLast)
{
    const HardwareCase& c = GetParam();
    HeadlessRun run;
    run.Config("[game]\nDebug=1\n");
    headless::SetDesktopSize(1920, 1080);
    headless::Gpu().displayModes = c.modes;
    headless::Gpu().dedicatedVideoMemory = c.videoMemory;
    headless::System().totalPhysicalMemory = 123456789;
    run.Run(0);
    const HardwareInfo& info = run.app->graphics.hardware;
    // The expected text is searched as one piece from the heading to "done", so a mode logged by
    // mistake breaks the match.
    EXPECT_NE(NarrowAscii(headless::ConsoleText()).find(std::string("Enumerating hardware... ") + c.logged + "done\n"),
              std::string::npos)
        << NarrowAscii(headless::ConsoleText());
    EXPECT_EQ(info.refreshNumerator, c.numerator);
    EXPECT_EQ(info.refreshDenominator, c.denominator);
    EXPECT_EQ(info.totalPhysicalMemory, 123456789u);
}

constexpr gfx::Format kRgba = gfx::Format::R8G8B8A8Unorm;
// A mode counts only if it has the desktop's 1920 by 1080 and the RGBA format. In SeveralMatches
// the 75 Hz mode is passed over and the later of the two matches is kept. Memory is cut down to
// whole megabytes: 1073741823 bytes is one byte short of 1024 MB and logs as 1023mb. With no match
// the rate stays 0/0.
const HardwareCase kHardwareCases[] = {
    {"NoMatch", {{1280, 720, 60, 1, kRgba, 0, 0}}, 512ull << 20, "512mb ", 0, 0},
    {"SeveralMatches",
     {{1920, 1080, 60, 1, kRgba, 0, 0}, {1280, 720, 75, 1, kRgba, 0, 0}, {1920, 1080, 59940, 1000, kRgba, 2, 0}},
     1073741823, "60 1 59940 1000 1023mb ", 59940, 1000},
    {"OtherFormatsAreNotListed", {{1920, 1080, 144, 1, gfx::Format::Unknown, 0, 0}}, 0, "0mb ", 0, 0},
};
// The generator makes the case name part of the test name, so names must be unique and use only
// characters googletest accepts.
INSTANTIATE_TEST_SUITE_P(Cases, Hardware, ::testing::ValuesIn(kHardwareCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Shader files that are missing, empty, broken or mismatched.
struct ShaderCase {
    const char* name;
    const char16_t* file;
    const char* content;       // nullptr: the file is removed
    const char* boxText;
    int compiles;              // compile calls made before the stage ended
};

class ShaderFiles : public ::testing::TestWithParam<ShaderCase> {};

TEST_P(ShaderFiles, EndStartUpWithTheFailingCall)
{
    const ShaderCase& c = GetParam();
    HeadlessRun run;
    if (c.content)
        headless::SetFile(c.file, c.content);
    else
        headless::RemoveFile(c.file);
    EXPECT_EQ(run.Run(3), 1);   // a failed start
    const auto& boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(NarrowAscii(boxes[0].text), c.boxText);
    EXPECT_EQ(NarrowAscii(boxes[1].text), "Shaders initialization failed! Program will now terminate.");
    int compiles = 0;
    for (const auto& call : headless::Calls())
        compiles += call.op == "CompileShaderFromFile";
    EXPECT_EQ(compiles, c.compiles);
    EXPECT_TRUE(headless::Draws().empty());
}

// The compile count shows how far start-up got. Files go in the order main, test, plain, each with
// its vertex shader before its pixel shader. A broken test.hlsl therefore stops at call 3, and a
// plain.hlsl lacking only PShader gets through call 5 and fails at 6.
const ShaderCase kShaderCases[] = {
    {"MissingMain", u".\\Shaders\\main.hlsl", nullptr,
     "Unable to compile shader from file.\nError code: The system cannot find the file specified. (0x80070002)", 1},
    {"EmptyMain", u".\\Shaders\\main.hlsl", "",
     "Unable to compile shader from file.\nError code: Unspecified error (0x80004005)", 1},
    {"TestNotCompilingStopsBeforePlain", u".\\Shaders\\test.hlsl", "float4 VShader(float3 p : POSITION {",
     "Unable to compile shader from file.\nError code: Unspecified error (0x80004005)", 3},
    {"PlainWithoutPixelShader", u".\\Shaders\\plain.hlsl",
     "float4 VShader(float3 p : POSITION, float4 c : COLOR) : SV_POSITION { return float4(p, 1); }",
     "Unable to compile shader from file.\nError code: Unspecified error (0x80004005)", 6},
};
INSTANTIATE_TEST_SUITE_P(Cases, ShaderFiles, ::testing::ValuesIn(kShaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameterised tests above are registered as Cases/ShaderFiles, so this plain TEST can share
// the name without clashing over the fixture class.
TEST(ShaderFiles, MismatchedInputKeepsTheVertexShaderUnloaded)
{
    HeadlessRun run;
    // This source compiles, but it reads a TEXCOORD where the repository's shaders take a COLOR.
    // The failure therefore comes only when the input layout is matched against the compiled
    // vertex shader.
    headless::SetFile(u".\\Shaders\\test.hlsl",
                      "struct In { float3 p : POSITION; float2 uv : TEXCOORD; };\n"
                      "float4 VShader(In input) : SV_POSITION { return float4(input.p, 1); }\n"
                      "float4 PShader() : SV_TARGET { return 1; }\n");
    run.Run(0);
    ASSERT_EQ(headless::MessageBoxes().size(), 2u);
    EXPECT_EQ(NarrowAscii(headless::MessageBoxes()[0].text),
              "Unable to create input layout from shader.\nError code: The parameter is incorrect. (0x80070057)");
    const ShaderProgram& test = run.app->graphics.testProgram;
    EXPECT_FALSE(test.loaded);
    // The vertex shader object already exists when the layout fails, so a non-null pointer does
    // not mean the program is usable; `loaded` does. The plain program comes later and is never
    // reached.
    EXPECT_NE(test.vertexShader, nullptr);
    EXPECT_EQ(test.inputLayout, nullptr);
    EXPECT_TRUE(run.app->graphics.mainProgram.loaded);
    EXPECT_FALSE(run.app->graphics.plainProgram.loaded);
}

TEST(ShaderFiles, RepositoryShadersDeclareTheConstantBlockAndColorRule)
{
    // What can be checked without a compiler: the block at b0 with its four members in order,
    // the vertex input, and the colour product.
    const std::regex block(R"(cbuffer\s+\w+\s*:\s*register\(b0\)\s*\{\s*float4x4\s+(\w+);\s*float4x4\s+(\w+);)"
                           R"(\s*float4x4\s+(\w+);\s*float4\s+(\w+);\s*\})");
    // Captures the name of the colour parameter, so that the product can be looked for whatever
    // the parameter is called.
    const std::regex input(R"(VShader\(\s*float3\s+\w+\s*:\s*POSITION\s*,\s*float4\s+(\w+)\s*:\s*COLOR\s*\))");
    for (const char* name : {"main", "test", "plain"}) {
        // Reads the real files from the source tree, not the headless file table. A file that
        // cannot be opened gives an empty text and fails at the first ASSERT.
        std::ifstream file(std::string(GLIMMERFEN_SOURCE_DIR) + "/Shaders/" + name + ".hlsl");
        std::stringstream text;
        text << file.rdbuf();
        // The matches hold iterators into this string, so it needs to be a named object that
        // outlives them.
        const std::string source = text.str();
        std::smatch b, in;
        ASSERT_TRUE(std::regex_search(source, b, block)) << name;
        ASSERT_TRUE(std::regex_search(source, in, input)) << name;
        // Joining the three captured matrix names checks both their spelling and their order,
        // which has to agree with the layout of the constant buffer.
        EXPECT_EQ(b[1].str() + b[2].str() + b[3].str(), "worldviewprojection") << name;
        EXPECT_NE(source.find(in[1].str() + " * " + b[4].str()), std::string::npos) << name;
        EXPECT_NE(source.find("float4 PShader("), std::string::npos) << name;
        EXPECT_NE(source.find("SV_TARGET"), std::string::npos) << name;
    }
}

TEST(Fonts, MissingFamilyFailsTheStage)
{
    HeadlessRun run;
    // Replaces the installed families with a single one that the program does not ask for, so
    // creating its font fails.
    headless::Gpu().fontFamilies = {u"Courier"};
    run.Run(0);
    ASSERT_EQ(headless::MessageBoxes().size(), 2u);
    EXPECT_EQ(NarrowAscii(headless::MessageBoxes()[0].text),
              "Unable to create font wrapper.\nError code: Unspecified error (0x80004005)");
    EXPECT_EQ(NarrowAscii(headless::MessageBoxes()[1].text), "Fonts initialization failed! Program will now terminate.");
}

} // namespace
