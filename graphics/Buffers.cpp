// The starting-graphics stage: the three shared buffers every draw rewrites, and the fixed
// matrices.
#include "graphics/Drawing.h"
#include "graphics/GraphicsState.h"
#include "shell/App.h"
#include "shell/ErrorReport.h"

namespace {
float ProjectedSide(int32_t pixels) { return pixels == 0 ? 1.0f : static_cast<float>(pixels); }
} // namespace

Result LoadStartingGraphics(App& app)
{
    GraphicsState& g = app.graphics;
    GraphicsDevice& d = g.device;
    app.console.Write(u"Loading starting graphics... ");

    const uint32_t write = gfx::kCpuAccessWrite;
    const gfx::BufferDesc vertexDesc{kVertexCapacity * sizeof(ColorVertex), gfx::Usage::Dynamic,
                                     gfx::kBindVertexBuffer, write, 0, 0};
    if (!CheckResult(app, FailureCode::CreateVertexBuffer, gfx::CreateBuffer(d.device, vertexDesc, &d.vertexBuffer)))
        return app.lastResult;
    const gfx::BufferDesc constantDesc{sizeof(ObjectConstants), gfx::Usage::Dynamic, gfx::kBindConstantBuffer,
                                       write, 0, 0};
    if (!CheckResult(app, FailureCode::CreateConstantBuffer, gfx::CreateBuffer(d.device, constantDesc, &d.constantBuffer)))
        return app.lastResult;
    const gfx::BufferDesc indexDesc{kIndexCapacity * sizeof(uint32_t), gfx::Usage::Dynamic,
                                    gfx::kBindIndexBuffer, write, 0, 0};
    if (!CheckResult(app, FailureCode::CreateIndexBuffer, gfx::CreateBuffer(d.device, indexDesc, &d.indexBuffer)))
        return app.lastResult;

    gfx::IASetVertexBuffer(d.context, 0, d.vertexBuffer, sizeof(ColorVertex), 0);
    gfx::IASetIndexBuffer(d.context, d.indexBuffer, gfx::Format::R32Uint, 0);
    gfx::VSSetConstantBuffer(d.context, 0, d.constantBuffer);

    g.identityWorld = Identity();
    g.drawWorld = Identity();
    g.viewMatrix = LookAtLH({0, 0, -1}, {0, 0, 0}, {0, 1, 0});
    g.overlayView = g.viewMatrix;
    // A side of 0 pixels would divide both projections by zero (the configured aspect ratio is
    // then infinite or not a number). Such a window shows nothing, so its projections are
    // built as for a side of one pixel and stay finite; every other size gives the same
    // aspect ratio as the configuration's.
    const float width = ProjectedSide(app.config.windowWidth), height = ProjectedSide(app.config.windowHeight);
    g.sceneProjection = PerspectiveFovLH(0.78539819f, width / height, 0.001f, 10000.0f);
    g.overlayProjection = OrthographicLH(width, height, 0.001f, 10000.0f);

    app.console.Write(u"done\n");
    return 0;
}
