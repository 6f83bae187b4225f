// The Direct3D 11 / DXGI / HLSL-compiler translation and our text renderer, drawing into an
// off-screen target that the test reads back (run under Wine in a private X server).
#include "platform/Fonts.h"
#include "platform/Graphics.h"
#include "platform/win32/Win32Common.h"
#include <d3d11.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr UINT kWidth = 256, kHeight = 128;

// Four bytes in the order of R8G8B8A8 with no padding: ReadBack copies texture rows straight onto
// it, and the comparison helpers rely on the same layout.
struct Pixel {
    uint8_t r, g, b, a;
};

// GetTempPathW's result ends in a backslash, so the name is appended without a separator.
std::wstring TempFile(const wchar_t* name)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

// Positions pass through as clip coordinates with w = 1, so the triangle test gives its corners
// directly in the range −1 to 1. The tint multiplies the vertex colour; an unset, all-zero
// constant block would turn the triangle black.
const char kColorShader[] = R"(
cbuffer ObjectConstants : register(b0) { float4 tint; };
struct VertexIn { float3 position : POSITION; float4 colour : COLOR; };
struct PixelIn { float4 position : SV_POSITION; float4 colour : COLOR; };
PixelIn VShader(VertexIn input)
{
    PixelIn output;
    output.position = float4(input.position, 1.0f);
    output.colour = input.colour * tint;
    return output;
}
float4 PShader(PixelIn input) : SV_TARGET { return input.colour; }
)";

// 28 bytes: position at 0, colour at 12. The input layouts describe exactly this, and its size is
// the stride given to IASetVertexBuffer, so a new field needs a change in both layouts.
struct ColorVertex {
    float x, y, z;
    float r, g, b, a;
};

// Sets up the device, target and viewport with plain Direct3D calls, lets the tests draw through
// the gfx functions, and reads the result with plain Direct3D again. A fault in the gfx layer thus
// can't hide itself in the setup or in the reading.
class DeviceOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
        ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1, D3D11_SDK_VERSION,
                                    &device_, nullptr, &context_),
                  S_OK);
        D3D11_TEXTURE2D_DESC desc = {};
        desc.Width = kWidth;
        desc.Height = kHeight;
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.BindFlags = D3D11_BIND_RENDER_TARGET;
        ASSERT_EQ(device_->CreateTexture2D(&desc, nullptr, &target_), S_OK);
        ASSERT_EQ(device_->CreateRenderTargetView(target_, nullptr, &targetView_), S_OK);
        // The description is reused so that the staging copy has the target's size and format, as
        // CopyResource requires. A staging texture may have no bind flags, hence the zero.
        desc.BindFlags = 0;
        desc.Usage = D3D11_USAGE_STAGING;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        ASSERT_EQ(device_->CreateTexture2D(&desc, nullptr, &staging_), S_OK);
        // No depth view is bound, so primitives show in the order they are drawn.
        context_->OMSetRenderTargets(1, &targetView_, nullptr);
        const D3D11_VIEWPORT viewport = {0, 0, float(kWidth), float(kHeight), 0, 1};
        context_->RSSetViewports(1, &viewport);
    }
    void TearDown() override
    {
        // The device goes last. A failed assertion in SetUp leaves later members null, and
        // TearDown still runs, hence the check.
        for (IUnknown* object : {static_cast<IUnknown*>(staging_), static_cast<IUnknown*>(targetView_),
                                 static_cast<IUnknown*>(target_), static_cast<IUnknown*>(context_),
                                 static_cast<IUnknown*>(device_)})
            if (object)
                object->Release();
    }
    // The handles are the Direct3D pointers under another type. The cast adds no reference, so the
    // fixture stays the owner and tests must not release them.
    gfx::Device* Device() { return reinterpret_cast<gfx::Device*>(device_); }
    gfx::Context* Context() { return reinterpret_cast<gfx::Context*>(context_); }

    void Clear(float r, float g, float b)
    {
        const float rgba[4] = {r, g, b, 1.0f};
        gfx::ClearRenderTargetView(Context(), reinterpret_cast<gfx::RenderTargetView*>(targetView_), rgba);
    }
    // The whole target, row by row.
    std::vector<Pixel> ReadBack()
    {
        // The target can't be mapped by the CPU, so its contents go through the staging texture.
        // Map for reading waits for the queued drawing and the copy, so everything issued before
        // this call is in the picture.
        context_->CopyResource(staging_, target_);
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        std::vector<Pixel> pixels(kWidth * kHeight);
        // A failed Map returns a full-sized picture of zero pixels, so At and the comparison loops
        // stay within bounds.
        if (FAILED(context_->Map(staging_, 0, D3D11_MAP_READ, 0, &mapped)))
            return pixels;
        // RowPitch may be larger than the 256 × 4 = 1024 bytes of a row, so the rows are copied
        // one at a time.
        for (UINT y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[y * kWidth], static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                        kWidth * 4);
        context_->Unmap(staging_, 0);
        return pixels;
    }
    static Pixel At(const std::vector<Pixel>& pixels, UINT x, UINT y) { return pixels[y * kWidth + x]; }

    ID3D11Device* device_ = nullptr;
    ID3D11DeviceContext* context_ = nullptr;
    ID3D11Texture2D* target_ = nullptr;
    ID3D11Texture2D* staging_ = nullptr;
    ID3D11RenderTargetView* targetView_ = nullptr;
};

TEST(DisplaySystem, PrimaryOutputListsTheDesktopMode)
{
    gfx::Factory* factory = nullptr;
    ASSERT_EQ(gfx::CreateFactory(&factory), 0);
    gfx::Adapter* adapter = nullptr;
    ASSERT_EQ(gfx::EnumAdapters(factory, 0, &adapter), 0);
    gfx::Output* output = nullptr;
    ASSERT_EQ(gfx::EnumOutputs(adapter, 0, &output), 0);

    uint32_t count = 0;
    // With no list given, the call only reports how many modes there are; the second call fills an
    // array of that size.
    ASSERT_EQ(gfx::GetDisplayModeList(output, gfx::Format::R8G8B8A8Unorm, gfx::kEnumModesInterlaced, &count, nullptr),
              0);
    ASSERT_GT(count, 0u);
    std::vector<gfx::DisplayMode> modes(count);
    ASSERT_EQ(gfx::GetDisplayModeList(output, gfx::Format::R8G8B8A8Unorm, gfx::kEnumModesInterlaced, &count,
                                      modes.data()),
              0);
    // The desktop window starts at (0, 0), so its right and bottom are the width and height.
    const RECT desktop = [] {
        RECT r = {};
        GetWindowRect(GetDesktopWindow(), &r);
        return r;
    }();
    bool desktopMode = false;
    for (const gfx::DisplayMode& mode : modes) {
        EXPECT_EQ(mode.format, gfx::Format::R8G8B8A8Unorm);
        // Gathered over the whole list, since one matching mode at any position is enough; the
        // format, in contrast, must hold for every entry.
        desktopMode |= mode.width == uint32_t(desktop.right) && mode.height == uint32_t(desktop.bottom);
    }
    EXPECT_TRUE(desktopMode) << "no mode of " << desktop.right << "x" << desktop.bottom;

    uint64_t videoMemory = 0;
    EXPECT_EQ(gfx::GetDedicatedVideoMemory(adapter, &videoMemory), 0);

    // A marker that is neither null nor a real adapter, so both clearing and overwriting it would
    // be noticed. It is only compared, never used.
    gfx::Adapter* missing = reinterpret_cast<gfx::Adapter*>(0x1);
    EXPECT_LT(gfx::EnumAdapters(factory, 99, &missing), 0);
    EXPECT_EQ(missing, reinterpret_cast<gfx::Adapter*>(0x1)) << "a failed call leaves *out alone";
    gfx::Release(output);
    gfx::Release(adapter);
    gfx::Release(factory);
}

TEST(ShaderCompiler, CompilesFilesAndReportsMissingOrBrokenOnes)
{
    const std::wstring good = TempFile(L"glimmerfen-good.hlsl"), broken = TempFile(L"glimmerfen-broken.hlsl");
    std::ofstream(good.c_str()) << kColorShader;
    // Three different failures are covered: source that doesn't parse, a file that isn't there,
    // and good source asked for an entry point it doesn't have.
    std::ofstream(broken.c_str()) << "float4 VShader( : SV_POSITION {";

    struct Case { const std::wstring* path; const char* entry; const char* profile; bool compiles; };
    const std::wstring missing = TempFile(L"glimmerfen-missing.hlsl");
    const Case cases[] = {
        {&good, "VShader", "vs_4_0", true},   {&good, "PShader", "ps_4_0", true},
        {&good, "Nothing", "vs_4_0", false},  {&broken, "VShader", "vs_4_0", false},
        {&missing, "VShader", "vs_4_0", false},
    };
    for (const Case& c : cases) {
        gfx::Blob* blob = nullptr;
        // wchar_t has 16 bits on Windows, so the path can be handed over as char16_t text without
        // conversion.
        const Result result = gfx::CompileShaderFromFile(reinterpret_cast<const char16_t*>(c.path->c_str()), c.entry,
                                                         c.profile, &blob);
        EXPECT_EQ(result >= 0, c.compiles) << c.entry << " " << std::hex << result;
        EXPECT_EQ(blob != nullptr, c.compiles);
        if (blob) {
            EXPECT_GT(gfx::BlobSize(blob), 0u);
            EXPECT_NE(gfx::BlobData(blob), nullptr);
        }
        // The failing cases come here with a null blob, so Release has to accept null.
        gfx::Release(blob);
    }
    DeleteFileW(good.c_str());
    DeleteFileW(broken.c_str());
}

// Takes one triangle along the whole path: compile, create the shaders and layout, fill the
// buffers, bind, draw and read back. A wrong stride, colour offset or constant slot shows in the
// pixels at the end even if every call reports success.
TEST_F(DeviceOnScreen, TriangleDrawnThroughTheBoundaryLandsWithItsVertexColor)
{
    const std::wstring path = TempFile(L"glimmerfen-colour.hlsl");
    std::ofstream(path.c_str()) << kColorShader;
    gfx::Blob *vertexCode = nullptr, *pixelCode = nullptr;
    ASSERT_EQ(gfx::CompileShaderFromFile(reinterpret_cast<const char16_t*>(path.c_str()), "VShader", "vs_4_0",
                                         &vertexCode), 0);
    ASSERT_EQ(gfx::CompileShaderFromFile(reinterpret_cast<const char16_t*>(path.c_str()), "PShader", "ps_4_0",
                                         &pixelCode), 0);
    // The source is no longer needed once both entry points are compiled; the objects below are
    // made from the blobs.
    DeleteFileW(path.c_str());
    gfx::VertexShader* vertexShader = nullptr;
    gfx::PixelShader* pixelShader = nullptr;
    gfx::InputLayout* layout = nullptr;
    ASSERT_EQ(gfx::CreateVertexShader(Device(), gfx::BlobData(vertexCode), gfx::BlobSize(vertexCode), &vertexShader), 0);
    ASSERT_EQ(gfx::CreatePixelShader(Device(), gfx::BlobData(pixelCode), gfx::BlobSize(pixelCode), &pixelShader), 0);
    const gfx::InputElement elements[] = {
        {"POSITION", 0, gfx::Format::R32G32B32Float, 0, 0, 0, 0},
        {"COLOR", 0, gfx::Format::R32G32B32A32Float, 0, gfx::kAppendAligned, 0, 0},
    };
    // The vertex shader's bytecode is passed along because Direct3D checks the elements against
    // the shader's input signature.
    ASSERT_EQ(gfx::CreateInputLayout(Device(), elements, 2, gfx::BlobData(vertexCode), gfx::BlobSize(vertexCode),
                                     &layout), 0);

    gfx::Buffer *vertices = nullptr, *constants = nullptr;
    const gfx::BufferDesc vertexDesc{3 * sizeof(ColorVertex), gfx::Usage::Dynamic, gfx::kBindVertexBuffer,
                                     gfx::kCpuAccessWrite, 0, 0};
    // One float4, the tint. Direct3D 11 takes constant buffers only in multiples of 16 bytes.
    const gfx::BufferDesc constantDesc{16, gfx::Usage::Dynamic, gfx::kBindConstantBuffer, gfx::kCpuAccessWrite, 0, 0};
    ASSERT_EQ(gfx::CreateBuffer(Device(), vertexDesc, &vertices), 0);
    ASSERT_EQ(gfx::CreateBuffer(Device(), constantDesc, &constants), 0);

    // A clockwise triangle over the middle of the target, green.
    const ColorVertex triangle[3] = {{-0.5f, -0.5f, 0.5f, 0, 1, 0, 1},
                                     {0.0f, 0.7f, 0.5f, 0, 1, 0, 1},
                                     {0.5f, -0.5f, 0.5f, 0, 1, 0, 1}};
    void* data = nullptr;
    // WriteDiscard hands out memory with undefined contents, so the buffer has to be filled
    // completely before the draw.
    ASSERT_EQ(gfx::Map(Context(), vertices, gfx::MapType::WriteDiscard, &data), 0);
    std::memcpy(data, triangle, sizeof triangle);
    gfx::Unmap(Context(), vertices);
    const float tint[4] = {1, 1, 1, 1};
    ASSERT_EQ(gfx::Map(Context(), constants, gfx::MapType::WriteDiscard, &data), 0);
    std::memcpy(data, tint, sizeof tint);
    gfx::Unmap(Context(), constants);

    // Red shares no channel with the green triangle, so two channels are enough to tell the
    // triangle from the background.
    Clear(1, 0, 0);
    gfx::IASetVertexBuffer(Context(), 0, vertices, sizeof(ColorVertex), 0);
    gfx::IASetInputLayout(Context(), layout);
    gfx::IASetPrimitiveTopology(Context(), gfx::Topology::TriangleList);
    gfx::VSSetConstantBuffer(Context(), 0, constants);
    gfx::VSSetShader(Context(), vertexShader);
    gfx::PSSetShader(Context(), pixelShader);
    gfx::Draw(Context(), 3, 0);

    const std::vector<Pixel> pixels = ReadBack();
    // Pixel (128, 64) has its centre at about (0.004, −0.008) in clip space, well inside the
    // triangle; (2, 2) is at about (−0.98, 0.96), outside it.
    const Pixel centre = At(pixels, kWidth / 2, kHeight / 2), corner = At(pixels, 2, 2);
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(centre.g, 255);
    EXPECT_EQ(corner.r, 255) << "outside the triangle the clear colour stays";
    EXPECT_EQ(corner.g, 0);

    for (auto* object : {vertices, constants})
        gfx::Release(object);
    gfx::Release(layout);
    gfx::Release(vertexShader);
    gfx::Release(pixelShader);
    gfx::Release(vertexCode);
    gfx::Release(pixelCode);
}

// ---- the overlay: one draw per primitive against many primitives per draw

// Row-vector convention like the game's: a point p maps to p · M, the translation in row 3.
struct Matrix {
    // Starts as all zeros, so code that builds a matrix sets only the terms that differ from zero.
    float m[4][4] = {};
};

Matrix IdentityMatrix()
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

// The block plain.hlsl reads at b0: the matrices transposed for its column-major packing.
struct OverlayConstants {
    float world[16], view[16], projection[16];
    float colour[4];
};
// Three matrices of 64 bytes and a colour of 16. Padding would shift what the shader reads, and a
// size that is no multiple of 16 would make the buffer's creation fail.
static_assert(sizeof(OverlayConstants) == 208);

// Element (j, i) goes to position i * 4 + j, so the x translation in m[3][0] ends up in out[3].
void StoreTransposed(const Matrix& a, float out[16])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i * 4 + j] = a.m[j][i];
}

// A path inside the source tree. Under Wine the build's Unix paths are reached through drive Z:.
std::u16string SourcePath(const char* relative)
{
    // For example, "/src" and "Shaders/plain.hlsl" give "Z:/src/Shaders/plain.hlsl"; a folder that
    // doesn't begin with a slash is taken as it is.
    std::string path = GLIMMERFEN_SOURCE_DIR;
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    path = path + "/" + relative;
    // Each byte becomes one UTF-16 unit, so the source folder's path has to be plain ASCII.
    return std::u16string(path.begin(), path.end());
}

constexpr uint32_t kBufferCapacity = 512;   // vertices and indices, as the game's shared buffers

// What the game sets up for its overlay: Shaders/plain.hlsl, alpha blending, the shared dynamic
// buffers rewritten for every draw, the overlay's view and projection for this target's size.
class OverlayPipeline {
public:
    // Only stores the two pointers, without taking a reference. Create has to run before anything
    // else, and the object must be gone before the fixture's TearDown releases the device; a local
    // in the test body is.
    OverlayPipeline(gfx::Device* device, gfx::Context* context) : device_(device), context_(context) {}
    // Also runs after a Create that stopped half way, so some of these may still be null.
    ~OverlayPipeline()
    {
        gfx::Release(vertices_);
        gfx::Release(indices_);
        gfx::Release(constants_);
        gfx::Release(blend_);
        gfx::Release(layout_);
        gfx::Release(vertexShader_);
        gfx::Release(pixelShader_);
        gfx::Release(vertexCode_);
        gfx::Release(pixelCode_);
    }

    // The assertions return from this method alone, which is why it is void and why the tests call
    // it inside ASSERT_NO_FATAL_FAILURE. On success everything but the topology and the buffer
    // contents is bound and stays so for the test's later draws.
    void Create()
    {
        const std::u16string path = SourcePath("Shaders/plain.hlsl");
        // A narrow copy for the failure message, as char16_t text can't be written to it directly.
        const std::string shown(path.begin(), path.end());
        ASSERT_EQ(gfx::CompileShaderFromFile(path.c_str(), "VShader", "vs_4_0", &vertexCode_), 0) << shown;
        ASSERT_EQ(gfx::CompileShaderFromFile(path.c_str(), "PShader", "ps_4_0", &pixelCode_), 0) << shown;
        ASSERT_EQ(gfx::CreateVertexShader(device_, gfx::BlobData(vertexCode_), gfx::BlobSize(vertexCode_),
                                          &vertexShader_), 0);
        ASSERT_EQ(gfx::CreatePixelShader(device_, gfx::BlobData(pixelCode_), gfx::BlobSize(pixelCode_),
                                         &pixelShader_), 0);
        const gfx::InputElement elements[] = {
            {"POSITION", 0, gfx::Format::R32G32B32Float, 0, 0, 0, 0},
            {"COLOR", 0, gfx::Format::R32G32B32A32Float, 0, gfx::kAppendAligned, 0, 0},
        };
        ASSERT_EQ(gfx::CreateInputLayout(device_, elements, 2, gfx::BlobData(vertexCode_),
                                         gfx::BlobSize(vertexCode_), &layout_), 0);
        gfx::BlendDesc blend{};
        // Colour is source × alpha + target × (1 − alpha): white at alpha 0.2 over 0.1 gives 0.2 +
        // 0.08 = 0.28. Alpha itself is replaced by the source's. Overlapping translucent shapes
        // therefore depend on drawing order.
        blend.target0 = {true, gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha, gfx::BlendOp::Add,
                         gfx::Blend::One, gfx::Blend::Zero, gfx::BlendOp::Add, 0x0F};
        ASSERT_EQ(gfx::CreateBlendState(device_, blend, &blend_), 0);
        const uint32_t write = gfx::kCpuAccessWrite;
        ASSERT_EQ(gfx::CreateBuffer(device_, {kBufferCapacity * sizeof(ColorVertex), gfx::Usage::Dynamic,
                                              gfx::kBindVertexBuffer, write, 0, 0}, &vertices_), 0);
        ASSERT_EQ(gfx::CreateBuffer(device_, {kBufferCapacity * sizeof(uint32_t), gfx::Usage::Dynamic,
                                              gfx::kBindIndexBuffer, write, 0, 0}, &indices_), 0);
        ASSERT_EQ(gfx::CreateBuffer(device_, {sizeof(OverlayConstants), gfx::Usage::Dynamic,
                                              gfx::kBindConstantBuffer, write, 0, 0}, &constants_), 0);

        gfx::IASetVertexBuffer(context_, 0, vertices_, sizeof(ColorVertex), 0);
        gfx::IASetIndexBuffer(context_, indices_, gfx::Format::R32Uint, 0);
        gfx::IASetInputLayout(context_, layout_);
        gfx::VSSetConstantBuffer(context_, 0, constants_);
        gfx::VSSetShader(context_, vertexShader_);
        gfx::PSSetShader(context_, pixelShader_);
        gfx::OMSetBlendState(context_, blend_, nullptr, 0xFFFFFFFFu);

        // The game's overlay camera: the view of an eye at z = −1 looking along +z, and its
        // orthographic projection computed the way it computes it.
        view_ = IdentityMatrix();
        // Moves points by +1 along z, so overlay geometry at z = 0 lies one unit in front of the
        // eye and beyond the near plane.
        view_.m[3][2] = 1.0f;
        const float nearZ = 0.001f, farZ = 10000.0f, range = 1.0f / (farZ - nearZ);
        // One overlay unit is one target pixel with the origin in the centre: x = 64 maps to 64 ×
        // 2 / 256 = 0.5, halfway to the right edge.
        projection_.m[0][0] = 2.0f / float(kWidth);
        projection_.m[1][1] = 2.0f / float(kHeight);
        // Depth is (z − nearZ) × range, so the overlay's view depth of 1 gives about 0.0001, just
        // inside the visible range from 0 to 1.
        projection_.m[2][2] = range;
        projection_.m[3][2] = -range * nearZ;
        projection_.m[3][3] = 1.0f;
    }

    void Topology(gfx::Topology topology) { gfx::IASetPrimitiveTopology(context_, topology); }
    void WriteVertices(const ColorVertex* vertices, size_t count)
    {
        // Keeps the copy inside the mapped buffer. The assertion leaves only this method, so the
        // calling test goes on after recording the failure.
        ASSERT_LE(count, kBufferCapacity);
        Write(vertices_, vertices, count * sizeof(ColorVertex));
    }
    void WriteIndices(const uint32_t* indices, size_t count)
    {
        ASSERT_LE(count, kBufferCapacity);
        Write(indices_, indices, count * sizeof(uint32_t));
    }
    // Has to come before the draw that uses it. The view and projection are those Create computed;
    // only the world matrix and colour change between draws.
    void WriteConstants(const Matrix& world, const float colour[4])
    {
        OverlayConstants block;
        StoreTransposed(world, block.world);
        StoreTransposed(view_, block.view);
        StoreTransposed(projection_, block.projection);
        std::memcpy(block.colour, colour, sizeof block.colour);
        Write(constants_, &block, sizeof block);
    }

private:
    void Write(gfx::Buffer* buffer, const void* bytes, size_t size)
    {
        void* data = nullptr;
        // WriteDiscard gives the buffer fresh memory while draws already issued keep the old
        // contents. That is what allows one buffer to be rewritten between draws. The previous
        // contents are lost, so each write must supply everything the next draw reads.
        ASSERT_EQ(gfx::Map(context_, buffer, gfx::MapType::WriteDiscard, &data), 0);
        std::memcpy(data, bytes, size);
        gfx::Unmap(context_, buffer);
    }

    gfx::Device* device_;
    gfx::Context* context_;
    gfx::Blob *vertexCode_ = nullptr, *pixelCode_ = nullptr;
    gfx::VertexShader* vertexShader_ = nullptr;
    gfx::PixelShader* pixelShader_ = nullptr;
    gfx::InputLayout* layout_ = nullptr;
    gfx::BlendState* blend_ = nullptr;
    gfx::Buffer *vertices_ = nullptr, *indices_ = nullptr, *constants_ = nullptr;
    Matrix view_, projection_;
};

const float kOpaqueWhite[4] = {1, 1, 1, 1};

// Comparing raw bytes works because Pixel has no padding; alpha counts as well.
bool operator==(Pixel a, Pixel b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Both pictures must have the same size; the loop runs over the first and indexes the second.
size_t CountChanged(const std::vector<Pixel>& picture, const std::vector<Pixel>& cleared)
{
    size_t changed = 0;
    for (size_t i = 0; i < picture.size(); ++i)
        changed += !(picture[i] == cleared[i]);
    return changed;
}

::testing::AssertionResult SamePicture(const std::vector<Pixel>& one, const std::vector<Pixel>& other)
{
    // Collects the number of differing pixels, the position of the first and the largest channel
    // difference. A large count of small differences hints at blending or rounding, a few large
    // ones at coverage.
    size_t differing = 0, first = 0;
    int largest = 0;
    for (size_t i = 0; i < one.size(); ++i) {
        if (one[i] == other[i])
            continue;
        if (differing++ == 0)
            first = i;
        // The four channels are adjacent bytes, so indexing from r reaches g, b and a.
        for (int c = 0; c < 4; ++c)
            largest = std::max(largest, std::abs(int((&one[i].r)[c]) - int((&other[i].r)[c])));
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    // The index is turned back into a position below: 700 is column 188 of row 2, as 2 × 256 + 188
    // = 700.
    const Pixel a = one[first], b = other[first];
    return ::testing::AssertionFailure()
           << differing << " pixels differ, by up to " << largest << " in a channel; the first at ("
           << first % kWidth << ", " << first / kWidth << "): " << int(a.r) << " " << int(a.g) << " " << int(a.b)
           << " " << int(a.a) << " against " << int(b.r) << " " << int(b.g) << " " << int(b.b) << " " << int(b.a);
}

// One rectangle of an input picture: the unit quad scaled by (sx, sy) and moved by (tx, ty), in
// overlay pixels from the target's centre with y up.
struct PlacedRectangle {
    // The quad runs from −0.5 to 0.5 in x but from 0 to 1 in y, so tx is the middle and ty the
    // bottom edge. With sx = 10, sy = 4, tx = 20 and ty = 5 the rectangle covers x 15 to 25 and y
    // 5 to 9.
    float sx, sy, tx, ty;
    float colour[4];
};

std::vector<PlacedRectangle> InputPictureRectangles(std::mt19937& random, int count)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> pixels(-128, 128), side(1, 48);
    std::vector<PlacedRectangle> rectangles;
    for (int i = 0; i < count; ++i) {
        PlacedRectangle r;
        if (i % 3 == 0) {
            // Edges on whole and half pixels of the overlay frame: on pixel edges and on pixel
            // centres, where only the rasterizer's tie rules decide.
            // One draw to a statement: the order of a sum's operands is the compiler's.
            const float leftPixel = float(pixels(random));
            const float left = leftPixel + (unit(random) < 0.5f ? 0.5f : 0.0f);
            const float bottomPixel = float(pixels(random) / 2);
            const float bottom = bottomPixel + (unit(random) < 0.5f ? 0.5f : 0.0f);
            r.sx = float(side(random));
            r.sy = float(side(random));
            r.tx = left + 0.5f * r.sx;
            r.ty = bottom;
        } else {
            // As the pictures place them: layout units of 2200 pixels around a pixel anchor.
            const float w = 0.002f * std::pow(35.0f, unit(random)), h = 0.002f * std::pow(35.0f, unit(random));
            const float x = -0.02f + 0.04f * unit(random), y = -0.025f + 0.03f * unit(random);
            const float anchorX = float(pixels(random) * 3 / 4), anchorY = float(pixels(random) * 3 / 8);
            r.sx = w * 2200.0f;
            r.sy = h * 2200.0f;
            r.tx = x * 2200.0f + anchorX;
            r.ty = y * 2200.0f + -anchorY;
        }
        r.colour[0] = unit(random);
        r.colour[1] = unit(random);
        r.colour[2] = unit(random);
        r.colour[3] = unit(random) < 0.5f ? 1.0f : 0.2f;
        rectangles.push_back(r);
    }
    // Bodies before the keys on them, as the pictures draw them: most rectangles keep some
    // pixels in view, so a rectangle misplaced or missing shows.
    std::stable_sort(rectangles.begin(), rectangles.end(), [](const PlacedRectangle& a, const PlacedRectangle& b) {
        return a.sx * a.sy > b.sx * b.sy;
    });
    return rectangles;
}

// Draws the same 300 rectangles twice, once with a world matrix and a draw each, once with corners
// computed here and many to a draw, and demands identical pixels. It guards the replacement of
// many small draws by a few large ones.
TEST_F(DeviceOnScreen, RectanglesPlacedByTheirWorldMatrixOrByTheCpuCoverTheSamePixels)
{
    OverlayPipeline overlay(Device(), Context());
    // An assertion failing inside Create would only leave Create; this wrapper ends the test too,
    // before it draws with missing objects.
    ASSERT_NO_FATAL_FAILURE(overlay.Create());
    const unsigned seed = 20240613u;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::vector<PlacedRectangle> rectangles = InputPictureRectangles(random, 300);
    overlay.Topology(gfx::Topology::TriangleList);

    Clear(0.1f, 0.2f, 0.3f);
    const std::vector<Pixel> cleared = ReadBack();

    // One draw each: the white unit quad, its world matrix and its colour per draw.
    const ColorVertex quad[4] = {{-0.5f, 0, 0, 1, 1, 1, 1}, {0.5f, 0, 0, 1, 1, 1, 1},
                                 {0.5f, 1, 0, 1, 1, 1, 1}, {-0.5f, 1, 0, 1, 1, 1, 1}};
    // Both triangles run clockwise with y up. No rasterizer state is set, so Direct3D's default
    // applies, which culls counter-clockwise faces; turning the order round would make the
    // rectangles vanish.
    const uint32_t quadIndices[6] = {0, 2, 1, 0, 3, 2};
    // Written once, as the quad is the same for all rectangles; the loop changes only the
    // constants.
    overlay.WriteVertices(quad, 4);
    overlay.WriteIndices(quadIndices, 6);
    for (const PlacedRectangle& r : rectangles) {
        Matrix world = IdentityMatrix();
        world.m[0][0] = r.sx;
        world.m[1][1] = r.sy;
        world.m[3][0] = r.tx;
        world.m[3][1] = r.ty;
        overlay.WriteConstants(world, r.colour);
        gfx::DrawIndexed(Context(), 6, 0, 0);
    }
    const std::vector<Pixel> oneEach = ReadBack();

    // Many per draw: corners placed on the CPU, coloured vertices, identity world, white. The
    // shader's world transform multiplies by 0, ±0.5 and 1 only, all exact, and rounds once in
    // adding the translation; the same float add here gives each corner to the bit, and white
    // times a colour is the colour either way round.
    Clear(0.1f, 0.2f, 0.3f);
    // One write serves every batch, since position and colour now travel in the vertices.
    overlay.WriteConstants(IdentityMatrix(), kOpaqueWhite);
    // Six indices per rectangle are the tighter limit: 512 / 6 = 85 rectangles use 510 indices and
    // 340 vertices. The 300 rectangles therefore take four draws, the last one holding 45.
    constexpr size_t kPerDraw = kBufferCapacity / 6;
    for (size_t first = 0; first < rectangles.size(); first += kPerDraw) {
        std::vector<ColorVertex> vertices;
        std::vector<uint32_t> indices;
        for (size_t k = first; k < std::min(rectangles.size(), first + kPerDraw); ++k) {
            const PlacedRectangle& r = rectangles[k];
            const float left = -0.5f * r.sx + r.tx, right = 0.5f * r.sx + r.tx, bottom = r.ty, top = r.sy + r.ty;
            const float* c = r.colour;
            // Taken before the corners are added, so it is the index of this rectangle's first
            // corner. The second rectangle of a batch has base 4 and indices 4, 6, 5, 4, 7, 6.
            const uint32_t base = uint32_t(vertices.size());
            vertices.push_back({left, bottom, 0, c[0], c[1], c[2], c[3]});
            vertices.push_back({right, bottom, 0, c[0], c[1], c[2], c[3]});
            vertices.push_back({right, top, 0, c[0], c[1], c[2], c[3]});
            vertices.push_back({left, top, 0, c[0], c[1], c[2], c[3]});
            for (uint32_t index : quadIndices)
                indices.push_back(base + index);
        }
        overlay.WriteVertices(vertices.data(), vertices.size());
        overlay.WriteIndices(indices.data(), indices.size());
        // Primitives within a draw are blended in index order, so overlapping translucent
        // rectangles mix as they do in separate draws.
        gfx::DrawIndexed(Context(), uint32_t(indices.size()), 0, 0);
    }
    const std::vector<Pixel> batched = ReadBack();

    const size_t changed = CountChanged(oneEach, cleared);
    RecordProperty("changedPixels", int(changed));
    // Two empty pictures would also be equal, so this first makes sure that the drawing showed up
    // at all.
    EXPECT_GT(changed, cleared.size() / 2) << "the rectangles cover most of the target";
    EXPECT_TRUE(SamePicture(oneEach, batched));
}

// The same comparison for lines: a graph drawn with one call per segment and then with a single
// call for all of them must give equal pictures.
TEST_F(DeviceOnScreen, LineSegmentsDrawnOneByOneOrAsOneListCoverTheSamePixels)
{
    OverlayPipeline overlay(Device(), Context());
    ASSERT_NO_FATAL_FAILURE(overlay.Create());
    const unsigned seed = 7309u;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    // A processor graph: 100 samples of whole percents, two pixels and a little apart, half a
    // pixel per percent; the game hands the overlay y downward and the line flips it.
    constexpr size_t kSamples = 100;
    // 100 / 99 is about 1.01, so 2 × k × step − 100 runs from −100 at k = 0 to 100 at k = 99.
    const float step = 100.0f / float(kSamples - 1), left = -100.0f;
    const double base = 25.0;
    std::uniform_int_distribution<int> percent(0, 100);
    std::vector<ColorVertex> points;
    for (size_t k = 0; k < kSamples; ++k) {
        // 0 percent gives y = 25 and 100 percent gives −25; with the sign turned below, high
        // values appear at the top.
        const float x = float(2 * k) * step + left, y = float(base - percent(random) * 0.5);
        points.push_back({x, -y, 0, 1.0f, 0.06f, 0.6f, 1.0f});
    }
    std::vector<ColorVertex> segments;
    // A line list takes vertices in pairs, so every inner point appears twice: 99 segments make
    // 198 vertices, which fit in the buffer's 512.
    for (size_t k = 1; k < kSamples; ++k) {
        segments.push_back(points[k - 1]);
        segments.push_back(points[k]);
    }
    overlay.Topology(gfx::Topology::LineList);
    // Holds for both passes, as only the vertices are rewritten between draws.
    overlay.WriteConstants(IdentityMatrix(), kOpaqueWhite);

    Clear(0.1f, 0.2f, 0.3f);
    const std::vector<Pixel> cleared = ReadBack();
    for (size_t s = 0; s < segments.size(); s += 2) {
        overlay.WriteVertices(&segments[s], 2);
        gfx::Draw(Context(), 2, 0);
    }
    const std::vector<Pixel> oneEach = ReadBack();

    // A line list rasterizes every segment on its own, as the draws of one segment each do.
    Clear(0.1f, 0.2f, 0.3f);
    overlay.WriteVertices(segments.data(), segments.size());
    gfx::Draw(Context(), uint32_t(segments.size()), 0);
    const std::vector<Pixel> oneList = ReadBack();

    const size_t changed = CountChanged(oneEach, cleared);
    RecordProperty("changedPixels", int(changed));
    // The graph is 200 pixels wide, so at least 200 changed pixels are expected; an empty picture
    // can't pass as equal.
    EXPECT_GE(changed, 2 * kSamples) << "the segments run two pixels or more each";
    EXPECT_TRUE(SamePicture(oneEach, oneList));
}

// ---- text

struct FontFixture : DeviceOnScreen {
    // The base must run first, because the font wrapper is created on its device.
    void SetUp() override
    {
        DeviceOnScreen::SetUp();
        ASSERT_EQ(gfx::CreateFontFactory(gfx::kFontLibraryVersion, &factory_), 0);
        ASSERT_EQ(gfx::CreateFontWrapper(factory_, Device(), u"Courier", &courier_), 0);
    }
    void TearDown() override
    {
        // The font objects are released while the device they were created on still exists.
        gfx::Release(courier_);
        gfx::Release(factory_);
        DeviceOnScreen::TearDown();
    }
    // Bounding box of the pixels that differ from black.
    struct Box { int left = kWidth, top = kHeight, right = -1, bottom = -1; };
    // A channel has to exceed 40 to count, so faint edge pixels are left out. If nothing
    // qualifies, right stays −1, which the tests use as the sign of an empty picture.
    static Box Inked(const std::vector<Pixel>& pixels)
    {
        Box box;
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x) {
                const Pixel p = At(pixels, x, y);
                if (p.r > 40 || p.g > 40 || p.b > 40) {
                    box.left = std::min<int>(box.left, x);
                    box.top = std::min<int>(box.top, y);
                    box.right = std::max<int>(box.right, x);
                    box.bottom = std::max<int>(box.bottom, y);
                }
            }
        return box;
    }
    gfx::FontFactory* factory_ = nullptr;
    gfx::Font* courier_ = nullptr;
};

// The refused version must leave the pointer null, and the same pointer must then be filled for
// the accepted one.
TEST(FontFactory, OnlyTheImplementedVersionIsAccepted)
{
    gfx::FontFactory* factory = nullptr;
    EXPECT_LT(gfx::CreateFontFactory(0x1000, &factory), 0);
    EXPECT_EQ(factory, nullptr);
    ASSERT_EQ(gfx::CreateFontFactory(0x110F, &factory), 0);
    EXPECT_NE(factory, nullptr);
    gfx::Release(factory);
}

TEST_F(FontFixture, FamiliesMustExistOnTheSystem)
{
    // An unknown or empty family has to fail, not fall back to some other face.
    struct Case { const char16_t* family; bool exists; };
    const Case cases[] = {{u"Arial", true}, {u"Courier", true}, {u"Glimmerfen No Such Family", false}, {u"", false}};
    for (const Case& c : cases) {
        gfx::Font* font = nullptr;
        const Result result = gfx::CreateFontWrapper(factory_, Device(), c.family, &font);
        EXPECT_EQ(result >= 0, c.exists) << std::hex << result;
        EXPECT_EQ(font != nullptr, c.exists);
        gfx::Release(font);
    }
}

TEST_F(FontFixture, TextAppearsAtItsTopLeftCornerInItsColor)
{
    struct Case { uint32_t color; int x, y; Pixel dominant; };
    const Case cases[] = {
        {0xFFFFFFFFu, 10, 10, {255, 255, 255, 255}},
        {0xFF0000FFu, 100, 60, {255, 0, 0, 255}},   // 0xAABBGGRR: red lives in the low byte
        {0xFFFF0000u, 40, 90, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        Clear(0, 0, 0);
        gfx::DrawString(courier_, Context(), u"FPS: 59.50 (12)", 10.0f, float(c.x), float(c.y), c.color, 0);
        const std::vector<Pixel> pixels = ReadBack();
        const Box box = Inked(pixels);
        // Stops here when the picture is empty; the box would hold its starting values and the
        // checks below would only add confusing failures.
        ASSERT_GE(box.right, 0) << "nothing drawn at " << c.x << "," << c.y;
        EXPECT_GE(box.left, c.x - 1);
        // The ink may begin one pixel before to three pixels after the requested x, as a glyph
        // needn't fill its cell from the left edge.
        EXPECT_LE(box.left, c.x + 3);
        EXPECT_GE(box.top, c.y);
        EXPECT_LE(box.top, c.y + 5);
        EXPECT_LE(box.bottom - box.top, 14) << "a 10-pixel font";
        EXPECT_GE(box.right - box.left, 60) << "15 characters of a fixed-pitch face";
        // Over 15 characters, the limits of 60 and 120 pixels allow 4 to 8 pixels per character.
        EXPECT_LE(box.right - box.left, 120);

        // The brightest pixel carries the text colour.
        Pixel brightest = {0, 0, 0, 0};
        // Smoothed edges are darker than the text colour, so only the brightest pixel can be
        // compared exactly; at least one pixel has to be fully covered.
        for (const Pixel& p : pixels)
            if (p.r + p.g + p.b > brightest.r + brightest.g + brightest.b)
                brightest = p;
        EXPECT_EQ(brightest.r, c.dominant.r) << std::hex << c.color;
        EXPECT_EQ(brightest.g, c.dominant.g) << std::hex << c.color;
        EXPECT_EQ(brightest.b, c.dominant.b) << std::hex << c.color;
    }
}

TEST_F(FontFixture, EmptyOrDegenerateRequestsDrawNothing)
{
    // Covers empty text, zero and negative sizes, and NaN as position and as size.
    struct Case { const char16_t* text; float size, x, y; };
    const Case cases[] = {{u"", 10, 10, 10}, {u"abc", 0, 10, 10}, {u"abc", -4, 10, 10},
                          {u"abc", 10, NAN, 10}, {u"abc", NAN, 10, 10}};
    for (const Case& c : cases) {
        Clear(0, 0, 0);
        gfx::DrawString(courier_, Context(), c.text, c.size, c.x, c.y, 0xFFFFFFFFu, 0);
        // The box's right stays −1 only if no pixel was inked.
        EXPECT_LT(Inked(ReadBack()).right, 0);
    }
}

TEST_F(FontFixture, LongTextsAndCharactersOutsideTheAtlasAreDrawn)
{
    // Longer than one batch of quads, with characters the atlas does not hold.
    std::u16string text(300, u'#');
    // A character outside the atlas placed early in the line, so the text after it has to go on
    // being drawn.
    text[5] = u'\x4E2D';
    Clear(0, 0, 0);
    gfx::DrawString(courier_, Context(), text.c_str(), 10.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0);
    const auto box = Inked(ReadBack());
    // Six characters of up to 8 pixels end before column 48, so ink at column 252 shows that
    // drawing went on past the special character.
    EXPECT_GE(box.right, int(kWidth) - 4) << "the line runs off the right edge";
}

// Puts distinctive states on the context, draws a text and reads the states back. DrawString needs
// states of its own, so the caller's survive only if it saves and restores them.
TEST_F(FontFixture, TheStatesTheContractKeepsAreAsTheyWere)
{
    // A pass's states, set up before the text and compared afterwards.
    D3D11_BLEND_DESC blendDesc = {};
    // Values that differ from Direct3D's defaults are chosen, here and below, because a reset to
    // the defaults would otherwise look like a proper restore.
    blendDesc.RenderTarget[0].RenderTargetWriteMask = 0x7;
    ID3D11BlendState* blend = nullptr;
    ASSERT_EQ(device_->CreateBlendState(&blendDesc, &blend), S_OK);
    D3D11_DEPTH_STENCIL_DESC depthDesc = {};
    depthDesc.DepthEnable = TRUE;
    depthDesc.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    depthDesc.DepthFunc = D3D11_COMPARISON_LESS;
    ID3D11DepthStencilState* depth = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilState(&depthDesc, &depth), S_OK);
    D3D11_RASTERIZER_DESC rasterDesc = {};
    rasterDesc.FillMode = D3D11_FILL_WIREFRAME;
    rasterDesc.CullMode = D3D11_CULL_FRONT;
    ID3D11RasterizerState* raster = nullptr;
    ASSERT_EQ(device_->CreateRasterizerState(&rasterDesc, &raster), S_OK);
    D3D11_BUFFER_DESC bufferDesc = {256, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
    ID3D11Buffer *vertices = nullptr, *indices = nullptr, *constants = nullptr;
    ASSERT_EQ(device_->CreateBuffer(&bufferDesc, nullptr, &vertices), S_OK);
    // The one description serves three buffers with only the bind flag changed; its 256 bytes also
    // satisfy the multiple of 16 a constant buffer needs.
    bufferDesc.BindFlags = D3D11_BIND_INDEX_BUFFER;
    ASSERT_EQ(device_->CreateBuffer(&bufferDesc, nullptr, &indices), S_OK);
    bufferDesc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    ASSERT_EQ(device_->CreateBuffer(&bufferDesc, nullptr, &constants), S_OK);

    const float factor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Factor and sample mask are set along with the blend state and can be lost separately, so all
    // three are compared later.
    context_->OMSetBlendState(blend, factor, 0x0F0F0F0Fu);
    context_->OMSetDepthStencilState(depth, 5);
    context_->RSSetState(raster);
    // The vertex buffer and the topology are set as well but not compared after the draw; the
    // checks cover blend, depth, rasterizer, index buffer and constant buffer.
    const UINT stride = 28, offset = 4;
    context_->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
    context_->IASetIndexBuffer(indices, DXGI_FORMAT_R32_UINT, 8);
    context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINELIST);
    context_->VSSetConstantBuffers(0, 1, &constants);

    gfx::DrawString(courier_, Context(), u"CPU usage: 7%", 10.0f, 5.0f, 5.0f, 0xFFFFFFFFu, 0);

    // Direct3D's Get calls add a reference to what they return, so these pointers have to be
    // released at the end too.
    ID3D11BlendState* blendAfter = nullptr;
    float factorAfter[4] = {};
    UINT maskAfter = 0;
    context_->OMGetBlendState(&blendAfter, factorAfter, &maskAfter);
    // The very same object must be bound again, not one with equal settings.
    EXPECT_EQ(blendAfter, blend);
    EXPECT_EQ(maskAfter, 0x0F0F0F0Fu);
    EXPECT_EQ(std::memcmp(factorAfter, factor, sizeof factor), 0);
    ID3D11DepthStencilState* depthAfter = nullptr;
    UINT refAfter = 0;
    context_->OMGetDepthStencilState(&depthAfter, &refAfter);
    EXPECT_EQ(depthAfter, depth);
    // The stencil reference is passed beside the state object and so needs its own check.
    EXPECT_EQ(refAfter, 5u);
    ID3D11RasterizerState* rasterAfter = nullptr;
    context_->RSGetState(&rasterAfter);
    EXPECT_EQ(rasterAfter, raster);
    ID3D11Buffer* indexAfter = nullptr;
    DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
    UINT indexOffset = 0;
    context_->IAGetIndexBuffer(&indexAfter, &indexFormat, &indexOffset);
    EXPECT_EQ(indexAfter, indices);
    EXPECT_EQ(indexFormat, DXGI_FORMAT_R32_UINT);
    // The offset of 8 is compared too, as restoring the buffer alone would move the indices of
    // later draws.
    EXPECT_EQ(indexOffset, 8u);
    ID3D11Buffer* constantAfter = nullptr;
    context_->VSGetConstantBuffers(0, 1, &constantAfter);
    EXPECT_EQ(constantAfter, constants);
    // An object that was restored appears twice, as created and as read back, and each entry gives
    // up its own reference. The null check covers getters that found nothing bound.
    for (IUnknown* object : std::initializer_list<IUnknown*>{blendAfter, depthAfter, rasterAfter, indexAfter,
                                                             constantAfter, blend, depth, raster, vertices, indices,
                                                             constants})
        if (object)
            object->Release();
}

} // namespace
