#pragma once
struct App;

// The frame's drawing, in its fixed order: the scene with depth testing, then without it the
// physics debug view (F7), the input display, the mouse totals and the statistics panel.
void RenderFrame(App& app);

// The scene's parts that read the physics records (render/SceneRender.cpp).
void DrawSceneObjects(App& app);     // wall, platforms, cubes, player
void DrawPhysicsDebugView(App& app); // the world's wireframes, velocities, player contacts
