#pragma once
// The statistics panel in the bottom-right corner.
struct CpuUsageSampler;
struct FrameTimer;
struct GameConfig;
struct GraphicsState;

// Frame-rate bar, processor graph and bar, memory texts; (x, y) is the bottom-right corner in
// overlay pixels from the window centre, y downward. Samples the processor and reads the working
// set as it draws.
void DrawStatisticsPanel(GraphicsState& graphics, CpuUsageSampler& cpu, const FrameTimer& timer,
                         const GameConfig& config, float x, float y);
