#pragma once
struct App;

// The frame's drawing, in its fixed order: the scene with depth testing, then without it the
// physics debug view (F7), the input display, the mouse totals and the statistics panel.
void RenderFrame(App& app);

// Its stages, in that order; each draws with the depth state and program the frame has bound
// before it (the device benchmark times them one by one).
void DrawGroundGrid(App& app);           // seven black lines, identity world
void DrawMouseTotals(App& app);          // two numbers beside the mouse picture, then rebinds
void DrawStatisticsPanelStage(App& app); // the panel in the bottom-right corner, then rebinds

// The scene's parts that read the physics records (render/SceneRender.cpp).
void DrawSceneObjects(App& app);     // wall, platforms, cubes, player
void DrawPhysicsDebugView(App& app); // the world's wireframes, velocities, player contacts
