#pragma once
#include <string>
// The render pass of one frame and the scene's parts of it.
struct CpuUsageSampler;
struct FrameTimer;
struct GameConfig;
struct GameState;
struct GraphicsState;
struct InputState;
struct MouseMotion;
struct Simulation;

// The frame's drawing, in its fixed order: the scene with depth testing, then without it the
// physics debug view (F7), the input display, the mouse totals and the statistics panel.
void RenderFrame(GraphicsState& graphics, Simulation& simulation, const GameState& game, const InputState& input,
                 const GameConfig& config, CpuUsageSampler& cpu, const FrameTimer& timer);

// A replay's line over the frame, in the bottom-left corner, where the scene shows only the
// floor and no display or panel is drawn; then rebinds.
void DrawReplayLine(GraphicsState& graphics, const std::u16string& line, const GameConfig& config);

// Its stages, in that order; each draws with the depth state and program the frame has bound
// before it (the device benchmark times them one by one).
void DrawGroundGrid(GraphicsState& graphics);   // seven black lines, identity world
// Two numbers beside the mouse picture, then rebinds.
void DrawMouseTotals(GraphicsState& graphics, const MouseMotion& mouse, const GameConfig& config);
// The panel in the bottom-right corner, then rebinds.
void DrawStatisticsPanelStage(GraphicsState& graphics, CpuUsageSampler& cpu, const FrameTimer& timer,
                              const GameConfig& config);

// The scene's parts that read the physics records (render/SceneRender.cpp).
void DrawSceneObjects(GraphicsState& graphics, const Simulation& simulation);   // wall, platforms, cubes, player
// The world's wireframes, velocities, player contacts; the contact lookup may add an empty entry.
void DrawPhysicsDebugView(GraphicsState& graphics, Simulation& simulation);
