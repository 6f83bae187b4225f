// The device, its swap chain, targets and pipeline states; the frame's clear and present; the
// release at shutdown.
#include "graphics/Drawing.h"
#include "graphics/GraphicsState.h"
#include "shell/DebugConsole.h"
#include "shell/GameConfig.h"
#include "shell/ErrorReport.h"

namespace {
constexpr uint32_t kSdkVersion = 7;
}

Result InitDevice(GraphicsDevice& d, const HardwareInfo& hardware, const GameConfig& config,
                  const ResultReporter& report)
{
    report.console.Write(u"Initializing D3D11... ");

    const auto width = static_cast<uint32_t>(config.windowWidth);
    const auto height = static_cast<uint32_t>(config.windowHeight);
    const gfx::DeviceDesc deviceDesc{gfx::kDriverTypeHardware, 0, gfx::kFeatureLevel11_0, kSdkVersion};
    const gfx::SwapChainDesc swapChainDesc{
        width, height,
        config.vsync ? hardware.refreshNumerator : 0u, config.vsync ? hardware.refreshDenominator : 1u,
        gfx::Format::R8G8B8A8Unorm, 0, 0,
        1, 0,
        gfx::kUsageRenderTargetOutput,
        config.tripleBuffering ? 3u : 1u,
        !config.fullscreen,
        gfx::kSwapEffectDiscard, gfx::kSwapChainAllowModeSwitch};
    if (!CheckResult(report, FailureCode::CreateSwapChain, gfx::CreateDeviceAndSwapChain(deviceDesc, swapChainDesc, &d.device, &d.context, &d.swapChain)))
        return report.lastResult;

    // 32-bit float depth, no stencil bits.
    const gfx::TextureDesc depthDesc{width, height, 1, 1, gfx::Format::D32Float, 1, 0,
                                     gfx::Usage::Default, gfx::kBindDepthStencil, 0, 0};
    gfx::Texture2D* depthTexture = nullptr;
    if (!CheckResult(report, FailureCode::CreateDepthTexture, gfx::CreateTexture2D(d.device, depthDesc, &depthTexture)))
        return report.lastResult;

    gfx::DepthStencilDesc depthOn{};
    depthOn.depthEnable = true;
    depthOn.depthWriteMask = gfx::kDepthWriteMaskAll;
    depthOn.depthFunc = gfx::Comparison::Less;
    if (!CheckResult(report, FailureCode::CreateDepthState, gfx::CreateDepthStencilState(d.device, depthOn, &d.depthOnState)))
        return report.lastResult;
    gfx::DepthStencilDesc depthOff = depthOn;
    depthOff.depthEnable = false;
    if (!CheckResult(report, FailureCode::CreateDepthState, gfx::CreateDepthStencilState(d.device, depthOff, &d.depthOffState)))
        return report.lastResult;
    BindDepthState(d, true);

    const gfx::DepthStencilViewDesc viewDesc{depthDesc.format, gfx::kDsvDimensionTexture2D, 0, 0};
    if (!CheckResult(report, FailureCode::CreateDepthView, gfx::CreateDepthStencilView(d.device, depthTexture, viewDesc, &d.depthStencilView)))
        return report.lastResult;

    gfx::Texture2D* backBuffer = nullptr;
    if (!CheckResult(report, FailureCode::GetSurfaceBuffer, gfx::GetSwapChainBuffer(d.swapChain, 0, &backBuffer)))
        return report.lastResult;
    if (!CheckResult(report, FailureCode::CreateRenderTarget, gfx::CreateRenderTargetView(d.device, backBuffer, &d.renderTargetView)))
        return report.lastResult;
    gfx::Release(backBuffer);
    gfx::OMSetRenderTargets(d.context, d.renderTargetView, d.depthStencilView);

    // The pipeline's default rasterizer state has the same settings, so it is kept, never bound.
    const gfx::RasterizerDesc rasterizer{gfx::FillMode::Solid, gfx::CullMode::Back, false, 0, 0.0f, 0.0f,
                                         true, false, false, false};
    if (!CheckResult(report, FailureCode::CreateRasterizerState, gfx::CreateRasterizerState(d.device, rasterizer, &d.rasterizerState)))
        return report.lastResult;

    gfx::RSSetViewport(d.context, {0.0f, 0.0f, static_cast<float>(config.windowWidth),
                                   static_cast<float>(config.windowHeight), 0.0f, 1.0f});

    gfx::BlendDesc blend{};
    blend.target0 = {true, gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha, gfx::BlendOp::Add,
                     gfx::Blend::One, gfx::Blend::Zero, gfx::BlendOp::Add, 0x0F};
    if (!CheckResult(report, FailureCode::CreateBlendState, gfx::CreateBlendState(d.device, blend, &d.alphaBlendState)))
        return report.lastResult;
    gfx::OMSetBlendState(d.context, d.alphaBlendState, nullptr, 0xFFFFFFFFu);

    report.console.Write(u"done\n");
    return 0;
}

void ReleaseDevice(GraphicsState& graphics, DebugConsole& console)
{
    GraphicsDevice& d = graphics.device;
    console.Write(u"Cleaning D3D11... ");
    // A full-screen swap chain must go back to windowed mode before it is released.
    if (d.swapChain)
        gfx::SetFullscreenState(d.swapChain, false);
    gfx::Release(d.swapChain);
    gfx::Release(d.device);
    gfx::Release(d.context);
    gfx::Release(d.renderTargetView);
    gfx::Release(d.depthStencilView);
    d.swapChain = nullptr;
    d.device = nullptr;
    d.context = nullptr;
    d.renderTargetView = nullptr;
    d.depthStencilView = nullptr;
    console.Write(u"done\n");
    ReleaseFonts(graphics.fonts, console);
}

void BeginFrame(const GraphicsDevice& d)
{
    static constexpr float kClearColor[4] = {0.0f, 0.2f, 0.4f, 0.0f};
    gfx::ClearRenderTargetView(d.context, d.renderTargetView, kClearColor);
    gfx::ClearDepthStencilView(d.context, d.depthStencilView, gfx::kClearDepth, 1.0f, 0);
    BindSharedBuffers(d);
}

void BindDepthState(const GraphicsDevice& d, bool depthTest)
{
    gfx::OMSetDepthStencilState(d.context, depthTest ? d.depthOnState : d.depthOffState, 1);
}

void PresentFrame(const GraphicsDevice& device, bool vsync)
{
    gfx::Present(device.swapChain, vsync ? 1u : 0u, 0);
}
