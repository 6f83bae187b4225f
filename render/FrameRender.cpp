// The render pass of one frame.
#include "graphics/Device.h"
#include "graphics/Shaders.h"
#include "render/RenderFrame.h"
#include "graphics/Drawing.h"
#include "graphics/TextDrawing.h"
#include "render/InputDisplay.h"
#include "render/StatisticsPanel.h"
#include "game/GameState.h"
#include "input/InputState.h"
#include "shell/GameConfig.h"

// The floor: a 4.4-unit square with its centre lines and a short post at the origin.
void DrawGroundGrid(GraphicsState& graphics)
{
    const float far = 2.0f * 1.1f, post = 0.5f * 1.1f;
    // Three lines run along z at x = -2.2, 0 and 2.2, three along x at the same z values, then the
    // post up to y = 0.55.
    const Vec3 segments[7][2] = {
        {{-far, 0, -far}, {-far, 0, far}}, {{0, 0, -far}, {0, 0, far}},   {{far, 0, -far}, {far, 0, far}},
        {{-far, 0, -far}, {far, 0, -far}}, {{-far, 0, 0}, {far, 0, 0}},   {{-far, 0, far}, {far, 0, far}},
        {{0, 0, 0}, {0, post, 0}},
    };
    for (const auto& segment : segments)
        DrawLine3D(graphics, segment[0], segment[1], kBlack, kBlack, kWhite);
}

void DrawMouseTotals(GraphicsState& g, const MouseMotion& mouse, const GameConfig& config)
{
    // Kept between calls, so each total has one TextLine for the whole run.
    static TextLine totalX, totalY;   // main-loop thread only
    const double x = mouse.totalX, y = mouse.totalY;
    // With a half size of 960 by 540 the totals land at (1220, 360) and (1280, 390).
    DrawTextLine(g, totalX, config.halfWidth + 260, config.halfHeight - 180, x, 0,
                 [&] { FormatTextBuffer(g.fonts, "%.3f", x); });
    DrawTextLine(g, totalY, config.halfWidth + 320, config.halfHeight - 150, y, 0,
                 [&] { FormatTextBuffer(g.fonts, "%.3f", y); });
    // Text leaves the input assembler and shader stages changed, so they are bound again for
    // whatever is drawn next.
    RebindAfterText(g);
}

void DrawStatisticsPanelStage(GraphicsState& g, CpuUsageSampler& cpu, const FrameTimer& timer, const GameConfig& config)
{
    DrawStatisticsPanel(g, cpu, timer, config, config.halfWidth, config.halfHeight);
    RebindAfterText(g);
}

void RenderFrame(GraphicsState& g, Simulation& simulation, const GameState& game, const InputState& input,
                 const GameConfig& config, CpuUsageSampler& cpu, const FrameTimer& timer)
{
    GraphicsDevice& d = g.device;

    // The scene needs depth on, so that nearer objects and grid lines hide farther ones whatever
    // the draw order.
    BindDepthState(d, true);
    BindShaderProgram(d, g.testProgram);
    DrawSceneObjects(g, simulation);
    DrawGroundGrid(g);

    // Everything below shows through the scene.
    BindDepthState(d, false);
    BindShaderProgram(d, g.plainProgram);
    if (game.debugView)
        DrawPhysicsDebugView(g, simulation);

    DrawKeyboardDisplay(g, input.table, 0, -300);
    DrawMouseDisplay(g, input.table, 90.0f + 0.0f, -30.0f + -300.0f);
    // Shares the keyboard's anchor; the layouts keep them apart: the highest key tops out at
    // -0.07, the lowest pad button starts at -0.05.
    DrawGamepadDisplay(g, input.gamepads[0], 0, -300);

    DrawMouseTotals(g, input.mouse, config);
    DrawStatisticsPanelStage(g, cpu, timer, config);
}
