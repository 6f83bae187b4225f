#pragma once
struct App;
// Frame-rate bar, processor graph and bar, memory texts; (x, y) is the bottom-right corner in
// overlay pixels from the window centre, y downward.
void DrawStatisticsPanel(App& app, float x, float y);
