// The render pass of one frame.
#include "render/RenderFrame.h"
#include "graphics/Drawing.h"
#include "render/InputDisplay.h"
#include "render/StatisticsPanel.h"
#include "shell/App.h"

namespace {

// The text drawer may leave its own vertex buffer and program bound.
void RebindAfterText(App& app)
{
    const GraphicsDevice& d = app.graphics.device;
    gfx::IASetVertexBuffer(d.context, 0, d.vertexBuffer, sizeof(ColorVertex), 0);
    BindShaderProgram(app, app.graphics.plainProgram);
}

} // namespace

// The floor: a 4.4-unit square with its centre lines and a short post at the origin.
void DrawGroundGrid(App& app)
{
    const float far = 2.0f * 1.1f, post = 0.5f * 1.1f;
    const Vec3 segments[7][2] = {
        {{-far, 0, -far}, {-far, 0, far}}, {{0, 0, -far}, {0, 0, far}},   {{far, 0, -far}, {far, 0, far}},
        {{-far, 0, -far}, {far, 0, -far}}, {{-far, 0, 0}, {far, 0, 0}},   {{-far, 0, far}, {far, 0, far}},
        {{0, 0, 0}, {0, post, 0}},
    };
    for (const auto& segment : segments)
        DrawLine3D(app, segment[0], segment[1], kBlack, kBlack, kWhite);
}

void DrawMouseTotals(App& app)
{
    const GameConfig& config = app.config;
    FormatTextBuffer(app, "%.3f", static_cast<double>(app.input.mouse.totalX));
    DrawText(app, config.halfWidth + 260, config.halfHeight - 180);
    FormatTextBuffer(app, "%.3f", static_cast<double>(app.input.mouse.totalY));
    DrawText(app, config.halfWidth + 320, config.halfHeight - 150);
    RebindAfterText(app);
}

void DrawStatisticsPanelStage(App& app)
{
    DrawStatisticsPanel(app, app.config.halfWidth, app.config.halfHeight);
    RebindAfterText(app);
}

void RenderFrame(App& app)
{
    GraphicsState& g = app.graphics;
    const GraphicsDevice& d = g.device;

    gfx::OMSetDepthStencilState(d.context, d.depthOnState, 1);
    BindShaderProgram(app, g.testProgram);
    DrawSceneObjects(app);
    DrawGroundGrid(app);

    // Everything below shows through the scene.
    gfx::OMSetDepthStencilState(d.context, d.depthOffState, 1);
    BindShaderProgram(app, g.plainProgram);
    if (app.game.debugView)
        DrawPhysicsDebugView(app);

    DrawKeyboardDisplay(app, 0, -300);
    DrawMouseDisplay(app, 90.0f + 0.0f, -30.0f + -300.0f);
    DrawGamepadDisplay(app, 0, -300);

    DrawMouseTotals(app);
    DrawStatisticsPanelStage(app);
}
