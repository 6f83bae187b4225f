/*
 * Gives the Linux tests one lazily created window, device and set of render targets, and reads
 * single pixels back from it. The first call of SharedDevice builds everything in order: window,
 * device with swap chain, then the colour and depth views; later calls return the same object.
 * BackBufferPixel goes through that object too, so it may be what triggers the creation. Tests
 * therefore share the context's state, and what one leaves bound the next one finds.
 */
#pragma once
// The one window, GL context and device the Linux backend's tests share: the backend has one
// main window per process, as the program does.
#include "platform/Graphics.h"
#include "platform/Window.h"
#include "platform/linux/GlObjects.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace linux_test {

// Window, swap chain and depth texture all take this size, so the two views fit together.
constexpr uint32_t kWidth = 256, kHeight = 128;

struct Pixel {
    uint8_t r, g, b, a;
};

struct Device {
    gfx::Device* device = nullptr;
    gfx::Context* context = nullptr;
    gfx::SwapChain* swapChain = nullptr;
    gfx::RenderTargetView* target = nullptr;
    gfx::DepthStencilView* depth = nullptr;
};

inline bool NoProcedure(void*, const WindowEvent&) { return true; }

// Created on first use, kept for the whole test program.
inline Device& SharedDevice()
{
    static Device shared = [] {
        Device d;
        const MainWindowDesc window{u"WindowClass", u"Glimmerfen backend test", true, 0, 0,
                                    static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight)};
        CreateMainWindow(window, &NoProcedure, nullptr);
        const gfx::DeviceDesc deviceDesc{gfx::kDriverTypeHardware, 0, gfx::kFeatureLevel11_0, 7};
        const gfx::SwapChainDesc chain{kWidth, kHeight, 0, 1, gfx::Format::R8G8B8A8Unorm, 0, 0, 1, 0,
                                       gfx::kUsageRenderTargetOutput, 1, true, gfx::kSwapEffectDiscard, 0};
        // On failure the remaining handles stay null, and the static is not built again, so later
        // callers get the same incomplete object.
        if (Failed(gfx::CreateDeviceAndSwapChain(deviceDesc, chain, &d.device, &d.context, &d.swapChain)))
            return d;
        gfx::Texture2D* back = nullptr;
        gfx::GetSwapChainBuffer(d.swapChain, 0, &back);
        gfx::CreateRenderTargetView(d.device, back, &d.target);
        // The texture is needed only to make the view, so it is released here and not stored.
        gfx::Release(back);
        const gfx::TextureDesc depthDesc{kWidth, kHeight, 1, 1, gfx::Format::D32Float, 1, 0,
                                         gfx::Usage::Default, gfx::kBindDepthStencil, 0, 0};
        gfx::Texture2D* depthTexture = nullptr;
        gfx::CreateTexture2D(d.device, depthDesc, &depthTexture);
        const gfx::DepthStencilViewDesc view{gfx::Format::D32Float, gfx::kDsvDimensionTexture2D, 0, 0};
        gfx::CreateDepthStencilView(d.device, depthTexture, view, &d.depth);
        gfx::Release(depthTexture);
        return d;
    }();
    return shared;
}

// The back buffer's pixel at (x, y), y counted from the top as in Direct3D.
inline Pixel BackBufferPixel(int x, int y)
{
    Device& d = SharedDevice();
    gfx::Texture2D* back = nullptr;
    gfx::GetSwapChainBuffer(d.swapChain, 0, &back);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    GLint previous = 0;
    // The caller's read binding is saved here and put back below, so that reading a pixel in
    // mid-test does not redirect later reads.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    Pixel pixel{};
    if (back->inWindow) {   // drawn straight into the window, whose rows run bottom up
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        // With a height of 128, y = 0 reads GL row 127 and y = 127 reads row 0. The branch below
        // passes y unchanged, as the texture's first row is the top one.
        glReadPixels(x, static_cast<GLint>(back->desc.height) - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, back->Storage(), 0);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    gfx::Release(back);
    return pixel;
}

inline std::string Describe(const Pixel& p)
{
    // to_string takes the bytes as integers, so channels print as numbers and not as characters.
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

} // namespace linux_test
