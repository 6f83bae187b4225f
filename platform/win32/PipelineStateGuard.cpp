#include "platform/win32/PipelineStateGuard.h"

namespace win32 {

namespace {
template <typename T> void Drop(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}
} // namespace

// Each Get adds a reference; the destructor gives it back after rebinding.
PipelineStateGuard::PipelineStateGuard(ID3D11DeviceContext* context) : context_(context)
{
    context_->IAGetInputLayout(&inputLayout_);
    context_->IAGetPrimitiveTopology(&topology_);
    context_->IAGetVertexBuffers(0, 1, &vertexBuffer_, &vertexStride_, &vertexOffset_);
    context_->VSGetShader(&vertexShader_, nullptr, nullptr);
    context_->GSGetShader(&geometryShader_, nullptr, nullptr);
    context_->HSGetShader(&hullShader_, nullptr, nullptr);
    context_->DSGetShader(&domainShader_, nullptr, nullptr);
    context_->PSGetShader(&pixelShader_, nullptr, nullptr);
    context_->PSGetShaderResources(0, 1, &pixelResource_);
    context_->PSGetSamplers(0, 1, &pixelSampler_);
    context_->RSGetState(&rasterizer_);
    context_->OMGetBlendState(&blend_, blendFactor_, &sampleMask_);
    context_->OMGetDepthStencilState(&depthStencil_, &stencilRef_);
}

PipelineStateGuard::~PipelineStateGuard()
{
    context_->IASetInputLayout(inputLayout_);
    context_->IASetPrimitiveTopology(topology_);
    context_->IASetVertexBuffers(0, 1, &vertexBuffer_, &vertexStride_, &vertexOffset_);
    context_->VSSetShader(vertexShader_, nullptr, 0);
    context_->GSSetShader(geometryShader_, nullptr, 0);
    context_->HSSetShader(hullShader_, nullptr, 0);
    context_->DSSetShader(domainShader_, nullptr, 0);
    context_->PSSetShader(pixelShader_, nullptr, 0);
    context_->PSSetShaderResources(0, 1, &pixelResource_);
    context_->PSSetSamplers(0, 1, &pixelSampler_);
    context_->RSSetState(rasterizer_);
    context_->OMSetBlendState(blend_, blendFactor_, sampleMask_);
    context_->OMSetDepthStencilState(depthStencil_, stencilRef_);

    Drop(inputLayout_);
    Drop(vertexBuffer_);
    Drop(vertexShader_);
    Drop(geometryShader_);
    Drop(hullShader_);
    Drop(domainShader_);
    Drop(pixelShader_);
    Drop(pixelResource_);
    Drop(pixelSampler_);
    Drop(rasterizer_);
    Drop(blend_);
    Drop(depthStencil_);
}

} // namespace win32
