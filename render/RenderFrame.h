#pragma once
struct App;
void RenderFrame(App& app);
