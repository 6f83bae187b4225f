#pragma once
// Saves every piece of immediate-context state the text renderer changes and puts it back when
// it goes out of scope, so text can be drawn in the middle of any pass.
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
    ID3D11InputLayout* inputLayout_ = nullptr;
    D3D11_PRIMITIVE_TOPOLOGY topology_ = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    ID3D11Buffer* vertexBuffer_ = nullptr;
    UINT vertexStride_ = 0, vertexOffset_ = 0;
    ID3D11VertexShader* vertexShader_ = nullptr;
    ID3D11GeometryShader* geometryShader_ = nullptr;
    ID3D11HullShader* hullShader_ = nullptr;
    ID3D11DomainShader* domainShader_ = nullptr;
    ID3D11PixelShader* pixelShader_ = nullptr;
    ID3D11ShaderResourceView* pixelResource_ = nullptr;
    ID3D11SamplerState* pixelSampler_ = nullptr;
    ID3D11RasterizerState* rasterizer_ = nullptr;
    ID3D11BlendState* blend_ = nullptr;
    FLOAT blendFactor_[4] = {};
    UINT sampleMask_ = 0;
    ID3D11DepthStencilState* depthStencil_ = nullptr;
    UINT stencilRef_ = 0;
};

} // namespace win32
