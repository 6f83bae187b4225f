// Our text renderer behind platform/Fonts.h: the glyphs of a family are rasterised with GDI once
// per pixel size into an atlas texture, and each string is drawn as textured quads through a
// small pipeline of its own. Every piece of pipeline state it touches is put back afterwards.
#include "platform/Fonts.h"
#include "platform/portable/TextRenderer.h"
#include "platform/win32/FontFamilies.h"
#include "platform/win32/GlyphAtlas.h"
#include "platform/win32/PipelineStateGuard.h"
#include "platform/win32/Win32Common.h"
#include <d3d11.h>
#include <d3dcompiler.h>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace {

using portable::kQuadsPerBatch;
using portable::kVerticesPerQuad;
using portable::TextVertex;

// What DirectWrite answers for a family it does not have ("no font found").
constexpr HRESULT kNoSuchFontFamily = static_cast<HRESULT>(0x88985002u);

// Pixel positions become clip space on the CPU (from the bound viewport), so the renderer needs
// no constant buffer and leaves the program's constant-buffer bindings alone.
const char kShaderSource[] = R"(
Texture2D atlas : register(t0);
SamplerState atlasSampler : register(s0);
struct VertexIn { float2 position : POSITION; float2 uv : TEXCOORD0; float4 colour : COLOR0; };
struct PixelIn { float4 position : SV_POSITION; float2 uv : TEXCOORD0; float4 colour : COLOR0; };
PixelIn TextVertex(VertexIn input)
{
    PixelIn output;
    output.position = float4(input.position, 0.0f, 1.0f);
    output.uv = input.uv;
    output.colour = input.colour;
    return output;
}
float4 TextPixel(PixelIn input) : SV_TARGET
{
    return float4(input.colour.rgb, input.colour.a * atlas.Sample(atlasSampler, input.uv).r);
}
)";

template <typename T> struct ComRef {
    T* object = nullptr;
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef()
    {
        if (object)
            object->Release();
    }
    T** operator&() { return &object; }
    T* operator->() const { return object; }
    T* get() const { return object; }
};

HRESULT Compile(const char* entry, const char* profile, ID3DBlob** code)
{
    return D3DCompile(kShaderSource, sizeof kShaderSource - 1, "glimmerfen-text", nullptr, nullptr, entry, profile, 0,
                      0, code, nullptr);
}

// An atlas on the device.
struct AtlasTexture {
    ComRef<ID3D11Texture2D> texture;
    ComRef<ID3D11ShaderResourceView> view;
};
using SizedAtlases = portable::SizedAtlases<AtlasTexture>;

} // namespace

namespace gfx {

struct Font {
    std::wstring family;
    ComRef<ID3D11Device> device;
    ComRef<ID3D11VertexShader> vertexShader;
    ComRef<ID3D11PixelShader> pixelShader;
    ComRef<ID3D11InputLayout> inputLayout;
    ComRef<ID3D11Buffer> vertices;
    ComRef<ID3D11BlendState> blend;
    ComRef<ID3D11DepthStencilState> depthOff;
    ComRef<ID3D11RasterizerState> rasterizer;
    ComRef<ID3D11SamplerState> sampler;
    SizedAtlases atlases;
};

} // namespace gfx

namespace {

HRESULT CreatePipeline(gfx::Font& font)
{
    ID3D11Device* device = font.device.get();
    ComRef<ID3DBlob> vertexCode, pixelCode;
    HRESULT result = Compile("TextVertex", "vs_4_0", &vertexCode);
    if (SUCCEEDED(result))
        result = Compile("TextPixel", "ps_4_0", &pixelCode);
    if (SUCCEEDED(result))
        result = device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), nullptr,
                                            &font.vertexShader);
    if (SUCCEEDED(result))
        result = device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), nullptr,
                                           &font.pixelShader);
    if (SUCCEEDED(result)) {
        const D3D11_INPUT_ELEMENT_DESC layout[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D11_INPUT_PER_VERTEX_DATA, 0},
            {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 16, D3D11_INPUT_PER_VERTEX_DATA, 0},
        };
        result = device->CreateInputLayout(layout, 3, vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(),
                                           &font.inputLayout);
    }
    if (SUCCEEDED(result)) {
        D3D11_BUFFER_DESC desc = {};
        desc.ByteWidth = kQuadsPerBatch * kVerticesPerQuad * sizeof(TextVertex);
        desc.Usage = D3D11_USAGE_DYNAMIC;
        desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        result = device->CreateBuffer(&desc, nullptr, &font.vertices);
    }
    if (SUCCEEDED(result)) {
        D3D11_BLEND_DESC desc = {};
        desc.RenderTarget[0].BlendEnable = TRUE;
        desc.RenderTarget[0].SrcBlend = D3D11_BLEND_SRC_ALPHA;
        desc.RenderTarget[0].DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
        desc.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
        desc.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
        desc.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
        desc.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
        desc.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
        result = device->CreateBlendState(&desc, &font.blend);
    }
    if (SUCCEEDED(result)) {
        D3D11_DEPTH_STENCIL_DESC desc = {};
        desc.DepthEnable = FALSE;   // text always lies over the scene
        desc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
        desc.DepthFunc = D3D11_COMPARISON_ALWAYS;
        result = device->CreateDepthStencilState(&desc, &font.depthOff);
    }
    if (SUCCEEDED(result)) {
        D3D11_RASTERIZER_DESC desc = {};
        desc.FillMode = D3D11_FILL_SOLID;
        desc.CullMode = D3D11_CULL_NONE;
        desc.DepthClipEnable = TRUE;
        result = device->CreateRasterizerState(&desc, &font.rasterizer);
    }
    if (SUCCEEDED(result)) {
        // One texel per pixel: point sampling keeps the glyphs exactly as GDI drew them.
        D3D11_SAMPLER_DESC desc = {};
        desc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
        desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
        desc.MaxLOD = D3D11_FLOAT32_MAX;
        result = device->CreateSamplerState(&desc, &font.sampler);
    }
    return result;
}

bool BuildAtlas(const gfx::Font& font, int pixelSize, SizedAtlases::Sized& atlas)
{
    if (!win32::BuildGlyphAtlas(font.family.c_str(), pixelSize, atlas.glyphs))
        return false;
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = static_cast<UINT>(atlas.glyphs.width);
    desc.Height = static_cast<UINT>(atlas.glyphs.height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_IMMUTABLE;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const D3D11_SUBRESOURCE_DATA data = {atlas.glyphs.coverage.data(), desc.Width, 0};
    return SUCCEEDED(font.device->CreateTexture2D(&desc, &data, &atlas.texture.texture)) &&
           SUCCEEDED(font.device->CreateShaderResourceView(atlas.texture.texture.get(), nullptr, &atlas.texture.view));
}

} // namespace

namespace gfx {

Result CreateFontWrapper(FontFactory* factory, Device* device, const char16_t* family, Font** out)
{
    if (!factory || !device || !family)
        return E_INVALIDARG;
    // GDI would quietly hand out any look-alike; only the family or a stand-in with its metrics
    // will do, and the program wants to know when there is neither.
    std::wstring installed = win32::InstalledFamilyFor(win32::Wide(family), win32::FontFamilyExists);
    if (installed.empty())
        return kNoSuchFontFamily;
    auto font = std::make_unique<Font>();
    font->family = std::move(installed);
    font->device.object = reinterpret_cast<ID3D11Device*>(device);
    font->device->AddRef();
    const HRESULT result = CreatePipeline(*font);
    if (FAILED(result))
        return result;
    *out = font.release();
    return S_OK;
}

void DrawString(Font* font, Context* context, const char16_t* text, float size, float x, float y, uint32_t color,
                uint32_t)
{
    if (!font || !context)
        return;
    auto* native = reinterpret_cast<ID3D11DeviceContext*>(context);
    UINT viewportCount = 1;
    D3D11_VIEWPORT viewport = {};
    native->RSGetViewports(&viewportCount, &viewport);
    portable::TextViewport area;
    if (viewportCount > 0)
        area = {viewport.TopLeftX, viewport.TopLeftY, viewport.Width, viewport.Height};
    const auto build = [&](int pixelSize, SizedAtlases::Sized& atlas) { return BuildAtlas(*font, pixelSize, atlas); };
    const SizedAtlases::Sized* atlas = font->atlases.Find(text, size, x, y, area, build);
    if (!atlas)
        return;

    win32::PipelineStateGuard guard(native);
    const UINT stride = sizeof(TextVertex), offset = 0;
    ID3D11Buffer* vertexBuffer = font->vertices.get();
    native->IASetInputLayout(font->inputLayout.get());
    native->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    native->IASetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
    native->VSSetShader(font->vertexShader.get(), nullptr, 0);
    native->GSSetShader(nullptr, nullptr, 0);
    native->HSSetShader(nullptr, nullptr, 0);
    native->DSSetShader(nullptr, nullptr, 0);
    native->PSSetShader(font->pixelShader.get(), nullptr, 0);
    ID3D11ShaderResourceView* view = atlas->texture.view.get();
    native->PSSetShaderResources(0, 1, &view);
    ID3D11SamplerState* sampler = font->sampler.get();
    native->PSSetSamplers(0, 1, &sampler);
    native->RSSetState(font->rasterizer.get());
    native->OMSetBlendState(font->blend.get(), nullptr, 0xFFFFFFFFu);
    native->OMSetDepthStencilState(font->depthOff.get(), 0);

    portable::LayOutQuads(atlas->glyphs, area, text, x, y, color, [&](const TextVertex* vertices, uint32_t quads) {
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        if (FAILED(native->Map(vertexBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
            return false;
        std::memcpy(mapped.pData, vertices, quads * kVerticesPerQuad * sizeof(TextVertex));
        native->Unmap(vertexBuffer, 0);
        native->Draw(quads * kVerticesPerQuad, 0);
        return true;
    });
}

void Release(Font* font) { delete font; }

} // namespace gfx
