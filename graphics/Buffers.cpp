// The starting-graphics stage: the three shared buffers every draw rewrites, and the fixed
// matrices.
#include "graphics/Drawing.h"
#include "graphics/GraphicsState.h"
#include "shell/App.h"
#include "shell/ErrorReport.h"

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
    // A window of height 0 gives an infinite aspect ratio; the matrices are used as they come.
    g.sceneProjection = PerspectiveFovLH(0.78539819f, app.config.aspectRatio, 0.001f, 10000.0f);
    g.overlayProjection = OrthographicLH(static_cast<float>(app.config.windowWidth),
                                         static_cast<float>(app.config.windowHeight), 0.001f, 10000.0f);

    app.console.Write(u"done\n");
    return 0;
}
