#pragma once
// The starting-graphics stage: the three shared buffers every draw rewrites, and the fixed
// matrices.
#include "graphics/GraphicsState.h"
#include "platform/Result.h"

struct GameConfig;
struct ResultReporter;

Result LoadStartingGraphics(GraphicsState& graphics, const GameConfig& config, const ResultReporter& report);
// The fixed matrices of that stage, for a window of the given size.
void SetStartingMatrices(GraphicsState& graphics, int32_t windowWidth, int32_t windowHeight);
// The shared buffers on the context: vertices at slot 0 (stride of ColorVertex, offset 0),
// 32-bit indices, the constants at vertex-stage slot 0.
void BindSharedBuffers(const GraphicsDevice& device);
void BindSharedVertexBuffer(const GraphicsDevice& device);   // only the first of the three
