/*
 * Copies three output-stage bindings out of a device context and writes them back at scope end; it
 * takes no reference on the context, which must therefore outlive it.
 */
#include "platform/win32/PipelineStateGuard.h"

namespace win32 {

namespace {
template <typename T> void Drop(T*& object)
{
    // A context still in its default state hands back null, so there may be nothing to release.
    if (object)
        object->Release();
    object = nullptr;
}
} // namespace

// Each Get adds a reference; the destructor gives it back after rebinding.
PipelineStateGuard::PipelineStateGuard(ID3D11DeviceContext* context) : context_(context)
{
    context_->RSGetState(&rasterizer_);
    context_->OMGetBlendState(&blend_, blendFactor_, &sampleMask_);
    context_->OMGetDepthStencilState(&depthStencil_, &stencilRef_);
}

PipelineStateGuard::~PipelineStateGuard()
{
    context_->RSSetState(rasterizer_);
    context_->OMSetBlendState(blend_, blendFactor_, sampleMask_);
    context_->OMSetDepthStencilState(depthStencil_, stencilRef_);
    Drop(rasterizer_);
    Drop(blend_);
    Drop(depthStencil_);
}

} // namespace win32
