// The starting-graphics stage: the three shared buffers every draw rewrites, and the fixed
// matrices.
#include "graphics/Buffers.h"
#include "graphics/Drawing.h"
#include "graphics/IndexLists.h"
#include "shell/DebugConsole.h"
#include "shell/GameConfig.h"
#include "shell/ErrorReport.h"

namespace {
float ProjectedSide(int32_t pixels) { return pixels == 0 ? 1.0f : static_cast<float>(pixels); }
} // namespace

void SetStartingMatrices(GraphicsState& g, int32_t windowWidth, int32_t windowHeight)
{
    g.identityWorld = Identity();
    g.drawWorld = Identity();
    g.viewMatrix = LookAtLH({0, 0, -1}, {0, 0, 0}, {0, 1, 0});
    g.overlayView = g.viewMatrix;
    // A side of 0 pixels would divide both projections by zero (the configured aspect ratio is
    // then infinite or not a number). Such a window shows nothing, so its projections are
    // built as for a side of one pixel and stay finite; every other size gives the same
    // aspect ratio as the configuration's.
    const float width = ProjectedSide(windowWidth), height = ProjectedSide(windowHeight);
    g.sceneProjection = PerspectiveFovLH(0.78539819f, width / height, 0.001f, 10000.0f);
    g.overlayProjection = OrthographicLH(width, height, 0.001f, 10000.0f);
}

Result LoadStartingGraphics(GraphicsState& g, const GameConfig& config, const ResultReporter& report)
{
    GraphicsDevice& d = g.device;
    report.console.Write(u"Loading starting graphics... ");

    // Dynamic and written by the processor only: every draw rewrites them with a discarding map.
    const auto dynamicBuffer = [](uint32_t byteWidth, uint32_t bindFlags) {
        return gfx::BufferDesc{.byteWidth = byteWidth,
                               .usage = gfx::Usage::Dynamic,
                               .bindFlags = bindFlags,
                               .cpuAccessFlags = gfx::kCpuAccessWrite,
                               .miscFlags = 0,
                               .structureByteStride = 0};
    };
    const gfx::BufferDesc vertexDesc = dynamicBuffer(kVertexCapacity * sizeof(ColorVertex), gfx::kBindVertexBuffer);
    if (!CheckResult(report, FailureCode::CreateVertexBuffer, gfx::CreateBuffer(d.device, vertexDesc, &d.vertexBuffer)))
        return report.lastResult;
    const gfx::BufferDesc constantDesc = dynamicBuffer(sizeof(ObjectConstants), gfx::kBindConstantBuffer);
    if (!CheckResult(report, FailureCode::CreateConstantBuffer, gfx::CreateBuffer(d.device, constantDesc, &d.constantBuffer)))
        return report.lastResult;
    const gfx::BufferDesc indexDesc = dynamicBuffer(kIndexCapacity * sizeof(uint32_t), gfx::kBindIndexBuffer);
    if (!CheckResult(report, FailureCode::CreateIndexBuffer, gfx::CreateBuffer(d.device, indexDesc, &d.indexBuffer)))
        return report.lastResult;

    BindSharedBuffers(d);

    SetStartingMatrices(g, config.windowWidth, config.windowHeight);

    report.console.Write(u"done\n");
    return 0;
}

void BindSharedVertexBuffer(const GraphicsDevice& d)
{
    gfx::IASetVertexBuffer(d.context, 0, d.vertexBuffer, sizeof(ColorVertex), 0);
}

void BindSharedBuffers(const GraphicsDevice& d)
{
    BindSharedVertexBuffer(d);
    gfx::IASetIndexBuffer(d.context, d.indexBuffer, gfx::Format::R32Uint, 0);
    gfx::VSSetConstantBuffer(d.context, 0, d.constantBuffer);
}
