// The device and swap chain the program draws to: created through the backend from descriptions
// shaped as the program shapes them (VSync sets the refresh rate, TripleBuffering three buffers,
// FullScreen an exclusive mode), read back through DXGI's own description of the swap chain, and
// presented through the backend with the sync interval the program asks for (run under Wine in a
// private X server).
#include "platform/Graphics.h"
#include "platform/Window.h"
#include "platform/win32/Backend.h"
#include "platform/win32/Win32Common.h"
#include <d3d11.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Hands every call to the real swap chain and keeps the arguments each Present was given, so that
// what the backend passes to DXGI can be read while DXGI really presents.
class RecordingSwapChain final : public IDXGISwapChain {
public:
    explicit RecordingSwapChain(IDXGISwapChain* real) : real_(real) {}
    struct PresentCall {
        UINT syncInterval, flags;
        HRESULT result;
    };
    std::vector<PresentCall> presents;

    HRESULT STDMETHODCALLTYPE Present(UINT syncInterval, UINT flags) override
    {
        const HRESULT result = real_->Present(syncInterval, flags);
        presents.push_back({syncInterval, flags, result});
        return result;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override { return real_->QueryInterface(id, out); }
    ULONG STDMETHODCALLTYPE AddRef() override { return real_->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return real_->Release(); }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID id, UINT size, const void* data) override
    {
        return real_->SetPrivateData(id, size, data);
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID id, const IUnknown* object) override
    {
        return real_->SetPrivateDataInterface(id, object);
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID id, UINT* size, void* data) override
    {
        return real_->GetPrivateData(id, size, data);
    }
    HRESULT STDMETHODCALLTYPE GetParent(REFIID id, void** parent) override { return real_->GetParent(id, parent); }
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID id, void** device) override { return real_->GetDevice(id, device); }
    HRESULT STDMETHODCALLTYPE GetBuffer(UINT index, REFIID id, void** surface) override
    {
        return real_->GetBuffer(index, id, surface);
    }
    HRESULT STDMETHODCALLTYPE SetFullscreenState(BOOL fullscreen, IDXGIOutput* target) override
    {
        return real_->SetFullscreenState(fullscreen, target);
    }
    HRESULT STDMETHODCALLTYPE GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) override
    {
        return real_->GetFullscreenState(fullscreen, target);
    }
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC* desc) override { return real_->GetDesc(desc); }
    HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format,
                                            UINT flags) override
    {
        return real_->ResizeBuffers(count, width, height, format, flags);
    }
    HRESULT STDMETHODCALLTYPE ResizeTarget(const DXGI_MODE_DESC* mode) override { return real_->ResizeTarget(mode); }
    HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput** output) override
    {
        return real_->GetContainingOutput(output);
    }
    HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS* statistics) override
    {
        return real_->GetFrameStatistics(statistics);
    }
    HRESULT STDMETHODCALLTYPE GetLastPresentCount(UINT* count) override { return real_->GetLastPresentCount(count); }

private:
    IDXGISwapChain* real_;
};

bool Ignore(void*, const WindowEvent&) { return true; }

void Drain()
{
    PlatformMessage message;
    while (PeekNextMessage(message))
        if (message.kind == MessageKind::Other)
            TranslateAndDispatch(message);
}

// The settings of [display] that shape the swap chain, and the description the program makes of
// them, at the size of the desktop (the one mode a private X server offers, which an exclusive
// full-screen chain must match).
struct DisplaySettings {
    bool vsync, tripleBuffering, fullscreen;
};
gfx::SwapChainDesc DescriptionFor(const DisplaySettings& s, uint32_t width, uint32_t height)
{
    return {.width = width,
            .height = height,
            .refreshNumerator = s.vsync ? 60u : 0u,
            .refreshDenominator = 1u,
            .format = gfx::Format::R8G8B8A8Unorm,
            .scanlineOrdering = 0,
            .scaling = 0,
            .sampleCount = 1,
            .sampleQuality = 0,
            .bufferUsage = gfx::kUsageRenderTargetOutput,
            .bufferCount = s.tripleBuffering ? 3u : 1u,
            .windowed = !s.fullscreen,
            .swapEffect = gfx::kSwapEffectDiscard,
            .flags = gfx::kSwapChainAllowModeSwitch};
}

TEST(SwapChain, DescribedAsAskedAndPresentedWithTheSyncIntervalOfVSync)
{
    const WindowRect desktop = DesktopRect();
    const auto width = static_cast<uint32_t>(desktop.right - desktop.left);
    const auto height = static_cast<uint32_t>(desktop.bottom - desktop.top);
    ASSERT_GT(width, 0u);
    const DisplaySettings cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false}, {true, true, false},
        {false, false, true},  {true, true, true},
    };
    for (const DisplaySettings& c : cases) {
        SCOPED_TRACE(testing::Message() << "VSync=" << c.vsync << " TripleBuffering=" << c.tripleBuffering
                                        << " FullScreen=" << c.fullscreen);
        const MainWindowDesc window{u"WindowClass", u"Glimmerfen", true, 0, 0, int32_t(width), int32_t(height)};
        CreateMainWindow(window, &Ignore, nullptr);
        ASSERT_NE(win32::MainWindow(), nullptr);
        Drain();

        const gfx::DeviceDesc device{gfx::kDriverTypeHardware, 0, gfx::kFeatureLevel11_0, 7};
        const gfx::SwapChainDesc wanted = DescriptionFor(c, width, height);
        gfx::Device* created = nullptr;
        gfx::Context* context = nullptr;
        gfx::SwapChain* swapChain = nullptr;
        ASSERT_EQ(gfx::CreateDeviceAndSwapChain(device, wanted, &created, &context, &swapChain), 0);
        auto* native = reinterpret_cast<IDXGISwapChain*>(swapChain);

        DXGI_SWAP_CHAIN_DESC desc = {};
        ASSERT_EQ(native->GetDesc(&desc), S_OK);
        EXPECT_EQ(desc.BufferCount, c.tripleBuffering ? 3u : 1u);
        EXPECT_EQ(desc.Windowed, c.fullscreen ? FALSE : TRUE);
        EXPECT_EQ(desc.OutputWindow, win32::MainWindow());
        EXPECT_EQ(desc.BufferDesc.Width, width);
        EXPECT_EQ(desc.BufferDesc.Height, height);
        EXPECT_EQ(desc.BufferDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(desc.BufferDesc.RefreshRate.Numerator, c.vsync ? 60u : 0u);
        EXPECT_EQ(desc.BufferDesc.RefreshRate.Denominator, 1u);
        EXPECT_EQ(desc.SampleDesc.Count, 1u);
        EXPECT_EQ(desc.BufferUsage, static_cast<DXGI_USAGE>(DXGI_USAGE_RENDER_TARGET_OUTPUT));
        EXPECT_EQ(desc.SwapEffect, DXGI_SWAP_EFFECT_DISCARD);
        EXPECT_EQ(desc.Flags, static_cast<UINT>(DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH));
        BOOL fullscreen = FALSE;
        ASSERT_EQ(native->GetFullscreenState(&fullscreen, nullptr), S_OK);
        EXPECT_EQ(fullscreen, c.fullscreen ? TRUE : FALSE);

        // A frame as the program presents one: sync interval 1 with VSync, 0 without.
        RecordingSwapChain recording(native);
        auto* presented = reinterpret_cast<gfx::SwapChain*>(static_cast<IDXGISwapChain*>(&recording));
        const uint32_t interval = c.vsync ? 1u : 0u;
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_EQ(gfx::Present(presented, interval, 0), 0) << "frame " << frame;
        ASSERT_EQ(recording.presents.size(), 2u);
        for (const auto& call : recording.presents) {
            EXPECT_EQ(call.syncInterval, interval);
            EXPECT_EQ(call.flags, 0u);
            EXPECT_EQ(call.result, S_OK);
        }

        EXPECT_EQ(gfx::SetFullscreenState(swapChain, false), 0);
        gfx::Release(swapChain);
        gfx::Release(context);
        gfx::Release(created);
        win32::FinishGraphicsWork();
        DestroyWindow(win32::MainWindow());
        Drain();
    }
}

} // namespace
