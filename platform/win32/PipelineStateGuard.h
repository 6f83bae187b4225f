#pragma once
// Keeps the output states the text contract promises to leave alone (rasterizer, blend, depth and
// stencil): saved on construction, put back when it goes out of scope. The input assembler and the
// shader stages are the caller's to rebind after text, so they are neither saved nor restored; each
// Get and Set costs a call into the driver per string.
#include "platform/win32/Win32Common.h"
#include <d3d11.h>

namespace win32 {

class PipelineStateGuard {
public:
    explicit PipelineStateGuard(ID3D11DeviceContext* context);
    ~PipelineStateGuard();
    PipelineStateGuard(const PipelineStateGuard&) = delete;
    PipelineStateGuard& operator=(const PipelineStateGuard&) = delete;

private:
    ID3D11DeviceContext* context_;
    ID3D11RasterizerState* rasterizer_ = nullptr;
    ID3D11BlendState* blend_ = nullptr;
    FLOAT blendFactor_[4] = {};
    UINT sampleMask_ = 0;
    ID3D11DepthStencilState* depthStencil_ = nullptr;
    UINT stencilRef_ = 0;
};

} // namespace win32
