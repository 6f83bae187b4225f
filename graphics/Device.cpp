// The device, its swap chain, targets and pipeline states; the frame's clear and present; the
// release at shutdown.
#include "graphics/Device.h"
#include "graphics/Buffers.h"
#include "graphics/Fonts.h"
#include "shell/DebugConsole.h"
#include "shell/GameConfig.h"
#include "shell/ErrorReport.h"

namespace {
constexpr uint32_t kSdkVersion = 7;
}

// Runs the stage in dependency order: device and swap chain, depth texture and states, views, then
// the fixed pipeline settings. The first failed call ends it with report.lastResult; 0 means that
// every step succeeded.
Result InitDevice(GraphicsDevice& d, const HardwareInfo& hardware, const GameConfig& config,
                  const ResultReporter& report)
{
    report.console.Write(u"Initializing D3D11... ");

    const auto width = static_cast<uint32_t>(config.windowWidth);
    const auto height = static_cast<uint32_t>(config.windowHeight);
    const gfx::DeviceDesc deviceDesc{.driverType = gfx::kDriverTypeHardware,
                                     .flags = 0,
                                     .featureLevel = gfx::kFeatureLevel11_0,
                                     .sdkVersion = kSdkVersion};
    // The refresh rate is the hardware's only with vsync; otherwise 0/1 names no particular rate.
    // A single buffer is allowed because of the discard swap effect; a flip-model effect needs at
    // least two.
    const gfx::SwapChainDesc swapChainDesc{
        .width = width,
        .height = height,
        .refreshNumerator = config.vsync ? hardware.refreshNumerator : 0u,
        .refreshDenominator = config.vsync ? hardware.refreshDenominator : 1u,
        .format = gfx::Format::R8G8B8A8Unorm,
        .scanlineOrdering = 0,
        .scaling = 0,
        .sampleCount = 1,
        .sampleQuality = 0,
        .bufferUsage = gfx::kUsageRenderTargetOutput,
        .bufferCount = config.tripleBuffering ? 3u : 1u,
        .windowed = !config.fullscreen,
        .swapEffect = gfx::kSwapEffectDiscard,
        .flags = gfx::kSwapChainAllowModeSwitch};
    if (!CheckResult(report, FailureCode::CreateSwapChain, gfx::CreateDeviceAndSwapChain(deviceDesc, swapChainDesc, &d.device, &d.context, &d.swapChain)))
        return report.lastResult;

    // 32-bit float depth, no stencil bits.
    const gfx::TextureDesc depthDesc{.width = width,
                                     .height = height,
                                     .mipLevels = 1,
                                     .arraySize = 1,
                                     .format = gfx::Format::D32Float,
                                     .sampleCount = 1,
                                     .sampleQuality = 0,
                                     .usage = gfx::Usage::Default,
                                     .bindFlags = gfx::kBindDepthStencil,
                                     .cpuAccessFlags = 0,
                                     .miscFlags = 0};
    // Its size and sample count equal the swap chain's. Direct3D 11 requires this of a render
    // target and depth view bound together, so change both descriptions at once.
    gfx::Texture2D* depthTexture = nullptr;
    if (!CheckResult(report, FailureCode::CreateDepthTexture, gfx::CreateTexture2D(d.device, depthDesc, &depthTexture)))
        return report.lastResult;

    // Depth test "less" with depth writes and no stencil: Direct3D's default depth state.
    const gfx::DepthStencilDesc depthOn = gfx::kDefaultDepthStencil;
    if (!CheckResult(report, FailureCode::CreateDepthState, gfx::CreateDepthStencilState(d.device, depthOn, &d.depthOnState)))
        return report.lastResult;
    // Differs from depthOn in one field. Turning the depth test off also stops depth writes in
    // Direct3D, so draws in this state leave the depth buffer unchanged.
    gfx::DepthStencilDesc depthOff = depthOn;
    depthOff.depthEnable = false;
    if (!CheckResult(report, FailureCode::CreateDepthState, gfx::CreateDepthStencilState(d.device, depthOff, &d.depthOffState)))
        return report.lastResult;
    BindDepthState(d, true);

    const gfx::DepthStencilViewDesc viewDesc{.format = depthDesc.format,
                                             .viewDimension = gfx::kDsvDimensionTexture2D,
                                             .flags = 0,
                                             .mipSlice = 0};
    if (!CheckResult(report, FailureCode::CreateDepthView, gfx::CreateDepthStencilView(d.device, depthTexture, viewDesc, &d.depthStencilView)))
        return report.lastResult;

    gfx::Texture2D* backBuffer = nullptr;
    if (!CheckResult(report, FailureCode::GetSurfaceBuffer, gfx::GetSwapChainBuffer(d.swapChain, 0, &backBuffer)))
        return report.lastResult;
    if (!CheckResult(report, FailureCode::CreateRenderTarget, gfx::CreateRenderTargetView(d.device, backBuffer, &d.renderTargetView)))
        return report.lastResult;
    // Fetching the buffer added a reference, and the view holds its own on the same texture, so
    // only the local one is given up here.
    gfx::Release(backBuffer);
    // BeginFrame clears these targets but does not bind them again. That relies on the discard
    // swap effect; with a flip-model one, each Present would unbind the back buffer.
    gfx::OMSetRenderTargets(d.context, d.renderTargetView, d.depthStencilView);

    // Solid, back faces culled, clockwise in front, depth clipping on: the pipeline's default
    // rasterizer state has the same settings, so it is kept, never bound.
    const gfx::RasterizerDesc rasterizer = gfx::kDefaultRasterizer;
    if (!CheckResult(report, FailureCode::CreateRasterizerState, gfx::CreateRasterizerState(d.device, rasterizer, &d.rasterizerState)))
        return report.lastResult;

    // A new context has no viewport and would rasterize nothing. This one covers the whole window
    // and maps depth to 0 … 1, matching the clear value of 1.0 in BeginFrame.
    gfx::RSSetViewport(d.context, {.topLeftX = 0.0f,
                                   .topLeftY = 0.0f,
                                   .width = static_cast<float>(config.windowWidth),
                                   .height = static_cast<float>(config.windowHeight),
                                   .minDepth = 0.0f,
                                   .maxDepth = 1.0f});

    // Colour becomes source * alpha + target * (1 - alpha): white at alpha 0.25 over the clear
    // colour (0, 0.2, 0.4) gives (0.25, 0.4, 0.55). The target's alpha is simply replaced by the
    // source's. The result depends on what is already there, so translucent things must be drawn
    // after what lies behind them.
    const gfx::BlendDesc blend{.alphaToCoverage = false,
                               .independentBlend = false,
                               .target0 = {.blendEnable = true,
                                           .srcBlend = gfx::Blend::SrcAlpha,
                                           .destBlend = gfx::Blend::InvSrcAlpha,
                                           .blendOp = gfx::BlendOp::Add,
                                           .srcBlendAlpha = gfx::Blend::One,
                                           .destBlendAlpha = gfx::Blend::Zero,
                                           .blendOpAlpha = gfx::BlendOp::Add,
                                           .writeMask = gfx::kColorWriteEnableAll}};
    if (!CheckResult(report, FailureCode::CreateBlendState, gfx::CreateBlendState(d.device, blend, &d.alphaBlendState)))
        return report.lastResult;
    // No blend factor is passed because none of the chosen modes reads one; the mask lets all
    // samples through.
    gfx::OMSetBlendState(d.context, d.alphaBlendState, nullptr, 0xFFFFFFFFu);

    report.console.Write(u"done\n");
    return 0;
}

// The swap chain may be null, as after a failed start, and the switch to windowed mode is then
// skipped.
void ReleaseDevice(GraphicsState& graphics, DebugConsole& console)
{
    GraphicsDevice& d = graphics.device;
    console.Write(u"Cleaning D3D11... ");
    // A full-screen swap chain must go back to windowed mode before it is released.
    if (d.swapChain)
        gfx::SetFullscreenState(d.swapChain, false);
    gfx::Release(d.swapChain);
    // Direct3D 11 objects are reference counted and keep their device alive, so the device can be
    // released ahead of its context and views.
    gfx::Release(d.device);
    gfx::Release(d.context);
    gfx::Release(d.renderTargetView);
    gfx::Release(d.depthStencilView);
    // With the pointers cleared, a later call finds no swap chain to switch and no stale object to
    // release.
    d.swapChain = nullptr;
    d.device = nullptr;
    d.context = nullptr;
    d.renderTargetView = nullptr;
    d.depthStencilView = nullptr;
    console.Write(u"done\n");
    ReleaseFonts(graphics.fonts, console);
}

// The shared buffers come from LoadStartingGraphics, so that stage and InitDevice must both have
// succeeded before the first frame.
void BeginFrame(const GraphicsDevice& d)
{
    static constexpr float kClearColor[4] = {0.0f, 0.2f, 0.4f, 0.0f};
    gfx::ClearRenderTargetView(d.context, d.renderTargetView, kClearColor);
    // 1.0 is the far end of the depth range. The test is "less", so values left from the last
    // frame would hide anything not nearer than what was drawn then.
    gfx::ClearDepthStencilView(d.context, d.depthStencilView, gfx::kClearDepth, 1.0f, 0);
    BindSharedBuffers(d);
}

void BindDepthState(const GraphicsDevice& d, bool depthTest)
{
    // The reference value 1 has no effect, since both states leave the stencil test off.
    gfx::OMSetDepthStencilState(d.context, depthTest ? d.depthOnState : d.depthOffState, 1);
}

void PresentFrame(const GraphicsDevice& device, bool vsync)
{
    // An interval of 1 holds the frame rate to the display's refresh, about 16.7 ms per frame at
    // 60 Hz; 0 presents without waiting.
    gfx::Present(device.swapChain, vsync ? 1u : 0u, 0);
}
