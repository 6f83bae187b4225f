#pragma once
// The objects behind the opaque types of platform/Graphics.h on OpenGL, and the one GL context
// they all live in. Shared by the graphics translation and the text renderer.
#include "platform/Graphics.h"
#include "platform/linux/LinuxCommon.h"
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace linux_backend {

// Reference counting as COM does it: created with one reference, freed at the last Release.
struct RefCounted {
    int references = 1;
    virtual ~RefCounted() = default;
};
inline void AddRef(RefCounted* object)
{
    if (object)
        ++object->references;
}
inline void Drop(RefCounted* object)
{
    if (object && --object->references == 0)
        delete object;
}
// Replaces a held reference with another.
template <typename T> void Hold(T*& slot, T* value)
{
    AddRef(value);
    Drop(slot);
    slot = value;
}

// The process's GL context on the main window, created on first need with the Direct3D
// conventions set: clip-space depth 0 to 1 and row 0 of every texture target at the top. False
// (reason on standard error) when the driver cannot give OpenGL 3.3 with clip control.
bool EnsureGlContext();
void DestroyGlContext();

// What the translated shader code says about itself (see ShaderCompiler.cpp for the bytes).
struct ShaderInput {
    std::string semantic;   // upper case, without the trailing index
    uint32_t index = 0;
    int location = 0;
};
struct ShaderBlock {
    std::string name;
    uint32_t binding = 0;
};
struct TranslatedShader {
    bool vertex = true;
    std::vector<ShaderInput> inputs;
    std::vector<ShaderBlock> blocks;
    std::string source;     // GLSL
};
bool ParseTranslatedShader(const void* code, size_t size, TranslatedShader& shader);

// Compiles a tiny vertex and pixel shader held in memory: glslang builds its tables of HLSL's
// built-ins on the first compile of each stage, which is most of the first shader file's time.
void WarmUpShaderCompiler();

} // namespace linux_backend

namespace gfx {

using linux_backend::RefCounted;

struct Factory : RefCounted {};
struct Adapter : RefCounted {};
struct Output : RefCounted {
    int display = 0;
};
struct Device : RefCounted {};

struct Texture2D : RefCounted {
    TextureDesc desc{};
    GLenum internalFormat = 0, layout = 0, type = 0;   // as glTexImage2D takes them
    bool backBuffer = false;   // the swap chain's
    bool inWindow = false;     // a back buffer drawn straight into the window (texture unused)
    // The GL texture, made on first use: while the window holds the back buffer, neither it nor
    // the depth view beside it is ever needed, and llvmpipe would zero their 10 MB at start-up.
    GLuint Storage();
    ~Texture2D() override;

private:
    GLuint name_ = 0;
};
struct RenderTargetView : RefCounted {
    Texture2D* texture = nullptr;
    ~RenderTargetView() override { linux_backend::Drop(texture); }
};
struct DepthStencilView : RefCounted {
    Texture2D* texture = nullptr;
    ~DepthStencilView() override { linux_backend::Drop(texture); }
};
struct DepthStencilState : RefCounted {
    DepthStencilDesc desc{};
};
struct RasterizerState : RefCounted {
    RasterizerDesc desc{};
};
struct BlendState : RefCounted {
    BlendDesc desc{};
};
struct Buffer : RefCounted {
    GLuint buffer = 0;
    BufferDesc desc{};
    bool mapped = false;
    ~Buffer() override;
};
struct Blob : RefCounted {
    std::string bytes;
};
struct VertexShader : RefCounted {
    GLuint shader = 0;
    linux_backend::TranslatedShader translated;
    ~VertexShader() override;
};
struct PixelShader : RefCounted {
    GLuint shader = 0;
    linux_backend::TranslatedShader translated;
    ~PixelShader() override;
};
struct InputLayout : RefCounted {
    struct Attribute {
        int location = -1;       // -1: the shader does not read this element
        uint32_t slot = 0, offset = 0;
        GLint components = 0;
        GLenum type = GL_FLOAT;
        bool normalized = false, integer = false;
    };
    std::vector<Attribute> attributes;
};

struct SwapChain : RefCounted {
    Texture2D* backBuffer = nullptr;
    uint32_t syncInterval = ~0u;    // the swap interval last given to the driver
    ~SwapChain() override { linux_backend::Drop(backBuffer); }
};

// The immediate context: what is bound, and the GL objects made from combinations of it.
struct Context : RefCounted {
    GLuint vertexArray = 0;
    VertexShader* vertexShader = nullptr;
    PixelShader* pixelShader = nullptr;
    InputLayout* inputLayout = nullptr;
    struct VertexBinding {
        Buffer* buffer = nullptr;
        uint32_t stride = 0, offset = 0;
    };
    VertexBinding vertexBuffers[16];
    Buffer* indexBuffer = nullptr;
    Format indexFormat = Format::Unknown;
    uint32_t indexOffset = 0;
    Topology topology = Topology::Undefined;
    Buffer* constantBuffers[14] = {};
    RenderTargetView* target = nullptr;
    DepthStencilView* depth = nullptr;
    // Fixed-function state as last set (null state objects mean Direct3D's defaults).
    DepthStencilDesc depthState{};
    RasterizerDesc rasterizer{};
    BlendDesc blend{};
    Viewport viewport{};
    bool programDirty = true, inputDirty = true;
    uint32_t enabledAttributes = 0;
    std::map<std::pair<GLuint, GLuint>, GLuint> programs;
    std::map<std::pair<GLuint, GLuint>, GLuint> framebuffers;

    Context();
    ~Context() override;
    GLuint Framebuffer(GLuint color, GLuint depthTexture);
    void BindTargets();
    int WindowRows() const;   // the window's height while the back buffer is drawn in it, else 0
    // Puts every piece of fixed-function state back into GL from the record above, and has the
    // next draw rebind program and vertex input: for code that drew with GL directly.
    void Restore();
};

} // namespace gfx

namespace linux_backend {

// Whether the window itself can be this back buffer (with `depth`, if any, bound beside it):
// the window has a 32-bit depth buffer, which keeps every depth test of the 32-bit float one,
// and its drawable is the buffer's size. A stretched buffer is drawn in its texture and copied.
bool WindowTakesBackBuffer(const gfx::Texture2D& backBuffer, const gfx::Texture2D* depth);

} // namespace linux_backend
