// The one OpenGL context of the process, on the main window. Implements EnsureGlContext and
// DestroyGlContext of platform/linux/GlObjects.h.
#include "platform/linux/Backend.h"
#include "platform/linux/GlObjects.h"
#include <cstdio>
#include <cstring>

namespace {

bool HasExtension(const char* name)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}
} // namespace

namespace linux_backend {

bool EnsureGlContext()
{
    if (state.glContext)
        return true;
    if (state.glContextFailed || !MainWindow())
        return false;
    state.glContextFailed = true;
    state.glContext = SDL_GL_CreateContext(MainWindow());
    if (!state.glContext) {
        std::fprintf(stderr, "Glimmerfen: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        return false;
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Direct3D's clip space (depth 0 to 1, y up meaning the first row) is what the shared
    // matrices and shaders produce; clip control gives GL the same without touching them.
    const bool clipControl = major > 4 || (major == 4 && minor >= 5) || HasExtension("GL_ARB_clip_control");
    if (major < 3 || (major == 3 && minor < 3) || !clipControl) {
        std::fprintf(stderr, "Glimmerfen: OpenGL 3.3 with clip control is needed; the driver (%s) offers %d.%d%s\n",
                     reinterpret_cast<const char*>(glGetString(GL_RENDERER)), major, minor,
                     clipControl ? "" : " without clip control");
        SDL_GL_DeleteContext(state.glContext);
        state.glContext = nullptr;
        return false;
    }
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    GLint depthType = GL_NONE, depthBits = 0;
    // Asked of the type first: the size of an attachment that is not there is an error.
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &depthType);
    if (depthType != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                              &depthBits);
    state.windowDepthBits = depthBits;
    state.glContextFailed = false;
    return true;
}

void DestroyGlContext()
{
    if (state.glContext)
        SDL_GL_DeleteContext(state.glContext);
    state.glContext = nullptr;
}

} // namespace linux_backend

bool linux_backend::WindowTakesBackBuffer(const gfx::Texture2D& backBuffer, const gfx::Texture2D* depth)
{
    if (!backBuffer.backBuffer || state.windowDepthBits != 32 || !MainWindow())
        return false;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(MainWindow(), &width, &height);
    const gfx::TextureDesc& size = backBuffer.desc;
    return static_cast<uint32_t>(width) == size.width && static_cast<uint32_t>(height) == size.height &&
           (!depth || (depth->desc.width == size.width && depth->desc.height == size.height &&
                       depth->desc.format == gfx::Format::D32Float));
}
