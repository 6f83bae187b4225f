// The line a replay shows over its frames.
#include "graphics/TextDrawing.h"
#include "render/RenderFrame.h"
#include "shell/GameConfig.h"

void DrawReplayLine(GraphicsState& g, const std::u16string& line, const GameConfig& config)
{
    const float size = 14.0f, margin = 12.0f;
    // Pale yellow (0xAABBGGRR), readable on the dark floor and unlike the displays' white.
    DrawTextString(g, line.c_str(), size, margin, static_cast<float>(config.windowHeight) - margin - size - 4.0f,
                   0xFF80FFFFu);
    RebindAfterText(g);
}
