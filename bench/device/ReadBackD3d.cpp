// The Windows backend's objects are Direct3D's own behind the opaque types: a staging copy of
// the target's texture, mapped for reading.
#include "bench/device/ReadBack.h"
#include <d3d11.h>
#include <cstring>

Picture ReadRenderTarget(const GraphicsDevice& device)
{
    Picture picture;
    auto* native = reinterpret_cast<ID3D11Device*>(device.device);
    auto* context = reinterpret_cast<ID3D11DeviceContext*>(device.context);
    auto* view = reinterpret_cast<ID3D11RenderTargetView*>(device.renderTargetView);
    ID3D11Resource* resource = nullptr;
    view->GetResource(&resource);
    ID3D11Texture2D* texture = nullptr;
    const HRESULT isTexture = resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture));
    resource->Release();
    if (FAILED(isTexture))
        return picture;
    D3D11_TEXTURE2D_DESC desc = {};
    texture->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ID3D11Texture2D* staging = nullptr;
    if (SUCCEEDED(native->CreateTexture2D(&desc, nullptr, &staging))) {
        context->CopyResource(staging, texture);
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        if (SUCCEEDED(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
            picture.width = desc.Width;
            picture.height = desc.Height;
            picture.rgba.resize(size_t(desc.Width) * desc.Height * 4);
            for (UINT row = 0; row < desc.Height; ++row)
                std::memcpy(picture.rgba.data() + size_t(row) * desc.Width * 4,
                            static_cast<const uint8_t*>(mapped.pData) + size_t(row) * mapped.RowPitch, desc.Width * 4);
            context->Unmap(staging, 0);
        }
        staging->Release();
    }
    texture->Release();
    return picture;
}
