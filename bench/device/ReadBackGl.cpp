// The Linux backend's target is either the window's back buffer or a GL texture of its own.
#include "bench/device/ReadBack.h"
#include "platform/linux/GlObjects.h"

Picture ReadRenderTarget(const GraphicsDevice& device)
{
    Picture picture;
    gfx::Texture2D* texture = device.renderTargetView ? device.renderTargetView->texture : nullptr;
    if (!texture)
        return picture;
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint previous = 0, previousPack = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &previousPack);
    GLuint framebuffer = 0;
    if (texture->inWindow) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
    } else {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->Storage(), 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    picture.bottomUp = true;
    picture.width = texture->desc.width;
    picture.height = texture->desc.height;
    picture.rgba.resize(size_t(picture.width) * picture.height * 4);
    glReadPixels(0, 0, GLsizei(picture.width), GLsizei(picture.height), GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    if (glGetError() != GL_NO_ERROR)
        picture = Picture{};
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(previousPack));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    if (framebuffer)
        glDeleteFramebuffers(1, &framebuffer);
    return picture;
}
