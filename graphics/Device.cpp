// The device, its swap chain, targets and pipeline states; the frame's clear and present; the
// release at shutdown.
#include "graphics/Drawing.h"
#include "graphics/GraphicsState.h"
#include "shell/App.h"
#include "shell/ErrorReport.h"

namespace {
constexpr uint32_t kSdkVersion = 7;
}

Result InitDevice(App& app)
{
    const GameConfig& config = app.config;
    const HardwareInfo& hardware = app.graphics.hardware;
    GraphicsDevice& d = app.graphics.device;
    app.console.Write(u"Initializing D3D11... ");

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
    if (!CheckResult(app, FailureCode::CreateSwapChain, gfx::CreateDeviceAndSwapChain(deviceDesc, swapChainDesc, &d.device, &d.context, &d.swapChain)))
        return app.lastResult;

    // 32-bit float depth, no stencil bits.
    const gfx::TextureDesc depthDesc{width, height, 1, 1, gfx::Format::D32Float, 1, 0,
                                     gfx::Usage::Default, gfx::kBindDepthStencil, 0, 0};
    gfx::Texture2D* depthTexture = nullptr;
    if (!CheckResult(app, FailureCode::CreateDepthTexture, gfx::CreateTexture2D(d.device, depthDesc, &depthTexture)))
        return app.lastResult;

    gfx::DepthStencilDesc depthOn{};
    depthOn.depthEnable = true;
    depthOn.depthWriteMask = gfx::kDepthWriteMaskAll;
    depthOn.depthFunc = gfx::Comparison::Less;
    if (!CheckResult(app, FailureCode::CreateDepthState, gfx::CreateDepthStencilState(d.device, depthOn, &d.depthOnState)))
        return app.lastResult;
    gfx::DepthStencilDesc depthOff = depthOn;
    depthOff.depthEnable = false;
    if (!CheckResult(app, FailureCode::CreateDepthState, gfx::CreateDepthStencilState(d.device, depthOff, &d.depthOffState)))
        return app.lastResult;
    gfx::OMSetDepthStencilState(d.context, d.depthOnState, 1);

    const gfx::DepthStencilViewDesc viewDesc{depthDesc.format, gfx::kDsvDimensionTexture2D, 0, 0};
    if (!CheckResult(app, FailureCode::CreateDepthView, gfx::CreateDepthStencilView(d.device, depthTexture, viewDesc, &d.depthStencilView)))
        return app.lastResult;

    gfx::Texture2D* backBuffer = nullptr;
    if (!CheckResult(app, FailureCode::GetSurfaceBuffer, gfx::GetSwapChainBuffer(d.swapChain, 0, &backBuffer)))
        return app.lastResult;
    if (!CheckResult(app, FailureCode::CreateRenderTarget, gfx::CreateRenderTargetView(d.device, backBuffer, &d.renderTargetView)))
        return app.lastResult;
    gfx::Release(backBuffer);
    gfx::OMSetRenderTargets(d.context, d.renderTargetView, d.depthStencilView);

    // The pipeline's default rasterizer state has the same settings, so it is kept, never bound.
    const gfx::RasterizerDesc rasterizer{gfx::FillMode::Solid, gfx::CullMode::Back, false, 0, 0.0f, 0.0f,
                                         true, false, false, false};
    if (!CheckResult(app, FailureCode::CreateRasterizerState, gfx::CreateRasterizerState(d.device, rasterizer, &d.rasterizerState)))
        return app.lastResult;

    gfx::RSSetViewport(d.context, {0.0f, 0.0f, static_cast<float>(config.windowWidth),
                                   static_cast<float>(config.windowHeight), 0.0f, 1.0f});

    gfx::BlendDesc blend{};
    blend.target0 = {true, gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha, gfx::BlendOp::Add,
                     gfx::Blend::One, gfx::Blend::Zero, gfx::BlendOp::Add, 0x0F};
    if (!CheckResult(app, FailureCode::CreateBlendState, gfx::CreateBlendState(d.device, blend, &d.alphaBlendState)))
        return app.lastResult;
    gfx::OMSetBlendState(d.context, d.alphaBlendState, nullptr, 0xFFFFFFFFu);

    app.console.Write(u"done\n");
    return 0;
}

void ReleaseDevice(App& app)
{
    GraphicsDevice& d = app.graphics.device;
    app.console.Write(u"Cleaning D3D11... ");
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
    app.console.Write(u"done\n");
    ReleaseFonts(app);
}

void BeginFrame(App& app)
{
    const GraphicsDevice& d = app.graphics.device;
    static constexpr float kClearColour[4] = {0.0f, 0.2f, 0.4f, 0.0f};
    gfx::ClearRenderTargetView(d.context, d.renderTargetView, kClearColour);
    gfx::ClearDepthStencilView(d.context, d.depthStencilView, gfx::kClearDepth, 1.0f, 0);
    gfx::IASetVertexBuffer(d.context, 0, d.vertexBuffer, sizeof(ColorVertex), 0);
    gfx::IASetIndexBuffer(d.context, d.indexBuffer, gfx::Format::R32Uint, 0);
    gfx::VSSetConstantBuffer(d.context, 0, d.constantBuffer);
}

void PresentFrame(App& app)
{
    gfx::Present(app.graphics.device.swapChain, app.config.vsync ? 1u : 0u, 0);
}
