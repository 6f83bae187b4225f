#pragma once
// The three shader programs, compiled from .\Shaders\ at start-up, and their binding.
#include "graphics/GraphicsState.h"
#include "platform/Result.h"

struct ResultReporter;

// The shader stage: "main", "test" and "plain", stopping at the first failure.
Result LoadShaders(GraphicsState& graphics, const ResultReporter& report);
bool LoadShaderProgram(gfx::Device* device, const char16_t* name, ShaderProgram& program, const ResultReporter& report);
void BindShaderProgram(GraphicsDevice& device, const ShaderProgram& program);
