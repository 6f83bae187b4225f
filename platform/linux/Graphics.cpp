// The display system, device, swap chain and creating calls of platform/Graphics.h on SDL2 and
// OpenGL. Descriptions are checked the way Direct3D checks them where the program could get
// them wrong (sizes, bind flags, semantics), and every failure has Direct3D's code.
#include "platform/linux/GlObjects.h"
#include <algorithm>
#include <cstdio>
#include <memory>
#include <strings.h>
#include <tuple>

namespace {

using namespace linux_backend;

constexpr uint32_t kMaxTextureSize = 16384;   // Direct3D 11's limit for a 2-D texture side

// Hands the object to the caller together with the one reference it was created with. Creating
// calls reach this only after their checks, so a failure before it destroys the object and leaves
// the caller's pointer unwritten.
template <typename T> Result Deliver(std::unique_ptr<T> object, T** out)
{
    *out = object.release();
    return 0;
}

// Direct3D format -> GL texture format; the formats the contract names.
bool TextureFormat(gfx::Format format, GLenum& internal, GLenum& layout, GLenum& type)
{
    switch (format) {
    case gfx::Format::R8G8B8A8Unorm: internal = GL_RGBA8; layout = GL_RGBA; type = GL_UNSIGNED_BYTE; return true;
    case gfx::Format::R32G32B32A32Float: internal = GL_RGBA32F; layout = GL_RGBA; type = GL_FLOAT; return true;
    case gfx::Format::D32Float: internal = GL_DEPTH_COMPONENT32F; layout = GL_DEPTH_COMPONENT; type = GL_FLOAT; return true;
    default: return false;
    }
}


// Describes one vertex element as GL wants it and gives its size in bytes, from which
// CreateInputLayout works out appended offsets. Normalised bytes reach the shader as 0 to 1, so
// 255 reads as 1.0, while R32Uint is flagged to stay an integer.
bool AttributeFormat(gfx::Format format, gfx::InputLayout::Attribute& attribute, uint32_t& bytes)
{
    switch (format) {
    case gfx::Format::R32G32B32A32Float: attribute.components = 4; attribute.type = GL_FLOAT; bytes = 16; return true;
    case gfx::Format::R32G32B32Float: attribute.components = 3; attribute.type = GL_FLOAT; bytes = 12; return true;
    case gfx::Format::R32G32Float: attribute.components = 2; attribute.type = GL_FLOAT; bytes = 8; return true;
    case gfx::Format::R32Float: attribute.components = 1; attribute.type = GL_FLOAT; bytes = 4; return true;
    case gfx::Format::R8G8B8A8Unorm:
        attribute.components = 4; attribute.type = GL_UNSIGNED_BYTE; attribute.normalized = true; bytes = 4;
        return true;
    case gfx::Format::R32Uint:
        attribute.components = 1; attribute.type = GL_UNSIGNED_INT; attribute.integer = true; bytes = 4;
        return true;
    default: return false;
    }
}

// Returns the compiled shader, or 0 after printing the driver's log and deleting the rejected
// object. The caller owns the result.
GLuint CompileStage(GLenum stage, const std::string& source)
{
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "Glimmerfen: the driver rejected a translated shader:\n%s\n", log);
    glDeleteShader(shader);
    return 0;
}

} // namespace

namespace gfx {

// Needs the GL context current. The first call allocates uninitialised storage from the recorded
// formats, and later calls return the same name. That first call also leaves the active unit's 2-D
// texture binding at 0, so a caller must bind the texture itself afterwards.
GLuint Texture2D::Storage()
{
    if (name_)
        return name_;
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), static_cast<GLsizei>(desc.width),
                 static_cast<GLsizei>(desc.height), 0, layout, type, nullptr);
    // GL's default minifying filter expects mipmaps, and with it a texture of a single level would
    // be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name_;
}

// The name is still 0 if Storage was never called, and then there is nothing to delete.
Texture2D::~Texture2D()
{
    if (name_)
        glDeleteTextures(1, &name_);
}
Buffer::~Buffer()
{
    if (buffer)
        glDeleteBuffers(1, &buffer);
}
// GL only marks a shader for deletion while a program still has it attached, so a program linked
// from it stays usable.
VertexShader::~VertexShader()
{
    if (shader)
        glDeleteShader(shader);
}
PixelShader::~PixelShader()
{
    if (shader)
        glDeleteShader(shader);
}

// ---- display system: one adapter, one output per SDL display

Result CreateFactory(Factory** out)
{
    // The output and mode calls below ask SDL about its displays, so video has to be up before a
    // factory is given out.
    if (!EnsureVideo())
        return kUnsupported;
    return Deliver(std::make_unique<Factory>(), out);
}

// Callers can count upwards until kNotFound; only index 0 exists.
Result EnumAdapters(Factory*, uint32_t index, Adapter** out)
{
    if (index > 0)
        return kNotFound;
    return Deliver(std::make_unique<Adapter>(), out);
}

// SDL reports a failed display count as a negative number, so even index 0 then ends the
// enumeration with kNotFound.
Result EnumOutputs(Adapter*, uint32_t index, Output** out)
{
    if (static_cast<int>(index) >= SDL_GetNumVideoDisplays())
        return kNotFound;
    auto output = std::make_unique<Output>();
    output->display = static_cast<int>(index);
    return Deliver(std::move(output), out);
}

// Meant to be called twice: with null modes it writes the number available, and with an array it
// fills at most *count entries and writes back how many. With 30 modes and room for 20, it fills
// 20 and returns kMoreData.
Result GetDisplayModeList(Output* output, Format format, uint32_t, uint32_t* count, DisplayMode* modes)
{
    if (!output || !count)
        return kInvalidCall;
    // SDL lists modes largest first; DXGI smallest first, and the program keeps the last match.
    std::vector<std::tuple<int, int, int>> found;
    // Any other format succeeds with an empty list.
    if (format == Format::R8G8B8A8Unorm) {
        const int number = SDL_GetNumDisplayModes(output->display);
        for (int i = 0; i < number; ++i) {
            SDL_DisplayMode mode{};
            // Modes under 24 bits per pixel are left out, as they cannot show 8 bits for each
            // colour.
            if (SDL_GetDisplayMode(output->display, i, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) >= 24)
                found.emplace_back(mode.w, mode.h, mode.refresh_rate);
        }
        // Tuples sort by width, then height, then refresh rate. The pixel format is not part of
        // them, so modes that differ only in it become equal neighbours, which unique reduces to
        // one.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
    if (!modes) {
        *count = static_cast<uint32_t>(found.size());
        return 0;
    }
    const uint32_t filled = std::min<uint32_t>(*count, static_cast<uint32_t>(found.size()));
    for (uint32_t i = 0; i < filled; ++i) {
        const auto [width, height, refresh] = found[i];
        modes[i] = DisplayMode{.width = static_cast<uint32_t>(width),
                               .height = static_cast<uint32_t>(height),
                               .refreshNumerator = static_cast<uint32_t>(refresh),
                               .refreshDenominator = 1,
                               .format = format,
                               .scanlineOrdering = 0,
                               .scaling = 0};
    }
    *count = filled;
    return filled < found.size() ? kMoreData : 0;
}

Result GetDedicatedVideoMemory(Adapter*, uint64_t* bytes)
{
    // OpenGL has no call for it; Mesa answers through its renderer query, others give 0.
    *bytes = 0;
    // The renderer query asks about the current context, so one must exist first. Without it the
    // call still succeeds, with 0 bytes.
    if (!EnsureGlContext())
        return 0;
    using Query = int (*)(int attribute, unsigned int* value);
    const auto query = reinterpret_cast<Query>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
    unsigned int megabytes = 0;
    constexpr int kVideoMemory = 0x8187;   // GLX_RENDERER_VIDEO_MEMORY_MESA
    // The answer is in megabytes: 512 << 20 is 536,870,912 bytes. The cast comes before the shift
    // because 4096 MB would already overflow 32 bits.
    if (query && query(kVideoMemory, &megabytes))
        *bytes = static_cast<uint64_t>(megabytes) << 20;
    return 0;
}

// ---- device and swap chain

Result CreateDeviceAndSwapChain(const DeviceDesc& device, const SwapChainDesc& swapChain, Device** outDevice,
                                Context** outContext, SwapChain** outSwapChain)
{
    // All checks come before anything is created, and the three results are written together at
    // the end, so a failing call leaves them untouched.
    if (device.featureLevel != kFeatureLevel11_0 || swapChain.bufferCount == 0 || swapChain.sampleCount != 1)
        return kInvalidArgument;
    if (!MainWindow())
        return kInvalidCall;
    if (!EnsureGlContext())
        return kUnsupported;
    // A size of 0 takes the window's, as DXGI does.
    int width = static_cast<int>(swapChain.width), height = static_cast<int>(swapChain.height);
    // One zero side replaces both: a request for 1280 by 0 takes the drawable's full size. The
    // drawable is measured in pixels, which can differ from the window's size on a high-density
    // display.
    if (swapChain.width == 0 || swapChain.height == 0)
        SDL_GL_GetDrawableSize(MainWindow(), &width, &height);
    // The sizes are signed by now, so a requested side above the int range has turned negative and
    // fails the first test, as does an empty drawable.
    if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) > kMaxTextureSize ||
        static_cast<uint32_t>(height) > kMaxTextureSize || swapChain.format != Format::R8G8B8A8Unorm)
        return kInvalidArgument;
    // Desktop fullscreen covers the screen in the desktop's own mode and does not switch the
    // display's resolution.
    if (!swapChain.windowed)
        SDL_SetWindowFullscreen(MainWindow(), SDL_WINDOW_FULLSCREEN_DESKTOP);

    auto chain = std::make_unique<SwapChain>();
    // The chain takes over the reference the texture is born with, and its destructor drops it.
    chain->backBuffer = new Texture2D;
    chain->backBuffer->desc = TextureDesc{.width = static_cast<uint32_t>(width),
                                          .height = static_cast<uint32_t>(height),
                                          .mipLevels = 1,
                                          .arraySize = 1,
                                          .format = swapChain.format,
                                          .sampleCount = 1,
                                          .sampleQuality = 0,
                                          .usage = Usage::Default,
                                          .bindFlags = kBindRenderTarget,
                                          .cpuAccessFlags = 0,
                                          .miscFlags = 0};
    // The texture is described by hand here, since CreateTexture2D does not set this flag. No GL
    // storage is made yet; Storage does that if the texture is ever needed.
    chain->backBuffer->backBuffer = true;
    chain->backBuffer->internalFormat = GL_RGBA8;
    chain->backBuffer->layout = GL_RGBA;
    chain->backBuffer->type = GL_UNSIGNED_BYTE;
    *outDevice = new Device;
    *outContext = new Context;
    *outSwapChain = chain.release();
    return 0;
}

// The caller gets a reference of its own and must release it. The count goes from 1 to 2, so the
// back buffer outlives whichever of caller and chain lets go first. Only index 0 exists, whatever
// bufferCount was asked for.
Result GetSwapChainBuffer(SwapChain* swapChain, uint32_t index, Texture2D** out)
{
    if (!swapChain || index != 0)
        return kInvalidCall;
    AddRef(swapChain->backBuffer);
    *out = swapChain->backBuffer;
    return 0;
}

// Leaving fullscreen passes flag 0, SDL's value for an ordinary window. The back buffer is not
// resized here.
Result SetFullscreenState(SwapChain* swapChain, bool fullscreen)
{
    if (!swapChain || !MainWindow())
        return kInvalidCall;
    return SDL_SetWindowFullscreen(MainWindow(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0 ? 0 : kUnsupported;
}

// ---- device: creating calls

Result CreateTexture2D(Device* device, const TextureDesc& desc, Texture2D** out)
{
    GLenum internal = 0, layout = 0, type = 0;
    // TextureFormat stands last in the chain, so the three GL values are set whenever the checks
    // pass. mipLevels may be 0 or 1; Storage makes a single level for both.
    if (!device || desc.width == 0 || desc.height == 0 || desc.width > kMaxTextureSize ||
        desc.height > kMaxTextureSize || desc.mipLevels > 1 || desc.arraySize != 1 || desc.sampleCount != 1 ||
        !TextureFormat(desc.format, internal, layout, type))
        return kInvalidArgument;
    const bool depth = desc.format == Format::D32Float;
    // Format and bind flag must agree both ways: D32Float without the depth-stencil flag is
    // refused, and so is a colour format with it.
    if (depth != ((desc.bindFlags & kBindDepthStencil) != 0))
        return kInvalidArgument;
    // No GL call is made here. The formats are only recorded, and Storage uses them when the
    // texture is first needed.
    auto texture = std::make_unique<Texture2D>();
    texture->desc = desc;
    texture->internalFormat = internal;
    texture->layout = layout;
    texture->type = type;
    return Deliver(std::move(texture), out);
}

// The state object is a plain copy of the description, so the caller's structure may go away
// afterwards; nothing is set in GL here.
Result CreateDepthStencilState(Device* device, const DepthStencilDesc& desc, DepthStencilState** out)
{
    if (!device)
        return kInvalidArgument;
    auto state = std::make_unique<DepthStencilState>();
    state->desc = desc;
    return Deliver(std::move(state), out);
}

Result CreateDepthStencilView(Device* device, Texture2D* texture, const DepthStencilViewDesc& desc,
                              DepthStencilView** out)
{
    // Format Unknown means the texture's own format; a named format has to equal it, since views
    // do not reinterpret texels.
    if (!device || !texture || !(texture->desc.bindFlags & kBindDepthStencil) ||
        (desc.format != Format::Unknown && desc.format != texture->desc.format) ||
        desc.viewDimension != kDsvDimensionTexture2D || desc.mipSlice != 0)
        return kInvalidArgument;
    auto view = std::make_unique<DepthStencilView>();
    // The view holds its own reference, so the program may release the texture right after this
    // and the view stays valid. The view's destructor gives the reference back.
    Hold(view->texture, texture);
    return Deliver(std::move(view), out);
}

// Also accepts the swap chain's back buffer, whose description carries the render-target flag.
Result CreateRenderTargetView(Device* device, Texture2D* texture, RenderTargetView** out)
{
    if (!device || !texture || !(texture->desc.bindFlags & kBindRenderTarget))
        return kInvalidArgument;
    auto view = std::make_unique<RenderTargetView>();
    Hold(view->texture, texture);
    return Deliver(std::move(view), out);
}

Result CreateRasterizerState(Device* device, const RasterizerDesc& desc, RasterizerState** out)
{
    // The cull test is a range check, so it depends on the enumeration running from None to Back
    // without other values in between.
    if (!device || (desc.fillMode != FillMode::Solid && desc.fillMode != FillMode::Wireframe) ||
        desc.cullMode < CullMode::None || desc.cullMode > CullMode::Back)
        return kInvalidArgument;
    auto state = std::make_unique<RasterizerState>();
    state->desc = desc;
    return Deliver(std::move(state), out);
}

Result CreateBlendState(Device* device, const BlendDesc& desc, BlendState** out)
{
    if (!device)
        return kInvalidArgument;
    auto state = std::make_unique<BlendState>();
    state->desc = desc;
    return Deliver(std::move(state), out);
}

Result CreateBuffer(Device* device, const BufferDesc& desc, Buffer** out)
{
    // A constant buffer must be a multiple of 16 bytes and at most 65536: 64 passes, 60 does not.
    // A dynamic buffer has to allow CPU writes, because it exists to be rewritten by the program.
    if (!device || desc.byteWidth == 0 ||
        ((desc.bindFlags & kBindConstantBuffer) && (desc.byteWidth % 16 != 0 || desc.byteWidth > 65536)) ||
        (desc.usage == Usage::Dynamic && !(desc.cpuAccessFlags & kCpuAccessWrite)))
        return kInvalidArgument;
    auto buffer = std::make_unique<Buffer>();
    buffer->desc = desc;
    glGenBuffers(1, &buffer->buffer);
    // The copy-write target is used because it takes no part in drawing: binding here disturbs
    // neither the array buffer nor the index buffer recorded in the bound vertex array.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->buffer);
    glBufferData(GL_COPY_WRITE_BUFFER, desc.byteWidth, nullptr,
                 desc.usage == Usage::Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    // On this return the unique_ptr destroys the Buffer, whose destructor deletes the GL name made
    // above.
    if (glGetError() == GL_OUT_OF_MEMORY)
        return kOutOfMemory;
    return Deliver(std::move(buffer), out);
}

// Shared by both shader stages; Shader is deduced from the out pointer. Code that does not parse
// or belongs to the other stage gives kInvalidArgument, and source the driver rejects gives kFail.
// The parsed inputs and blocks stay with the object beside the GL shader.
template <typename Shader>
Result CreateShader(Device* device, const void* code, size_t size, bool vertex, Shader** out)
{
    auto shader = std::make_unique<Shader>();
    if (!device || !ParseTranslatedShader(code, size, shader->translated) || shader->translated.vertex != vertex)
        return kInvalidArgument;
    shader->shader = CompileStage(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, shader->translated.source);
    if (!shader->shader)
        return kFail;
    return Deliver(std::move(shader), out);
}

Result CreateVertexShader(Device* device, const void* code, size_t size, VertexShader** out)
{
    return CreateShader(device, code, size, true, out);
}

Result CreatePixelShader(Device* device, const void* code, size_t size, PixelShader** out)
{
    return CreateShader(device, code, size, false, out);
}

// Ties the program's vertex elements to the inputs of the vertex shader in code, which is parsed
// only for its input list and not compiled. Each element becomes one attribute with its slot,
// offset, GL type and shader location.
Result CreateInputLayout(Device* device, const InputElement* elements, uint32_t count, const void* code, size_t size,
                         InputLayout** out)
{
    TranslatedShader shader;
    if (!device || (count > 0 && !elements) || !ParseTranslatedShader(code, size, shader) || !shader.vertex)
        return kInvalidArgument;
    auto layout = std::make_unique<InputLayout>();
    // Holds, for each of the 16 slots, the offset just after the last element, so interleaved
    // slots are counted separately.
    uint32_t nextOffset[16] = {};
    for (uint32_t i = 0; i < count; ++i) {
        const InputElement& element = elements[i];
        InputLayout::Attribute attribute;
        uint32_t bytes = 0;
        // The slot is checked here before it indexes nextOffset. Per-instance elements are
        // refused.
        if (!element.semanticName || element.inputSlot >= 16 || element.perInstance != 0 ||
            !AttributeFormat(element.format, attribute, bytes))
            return kInvalidArgument;
        attribute.slot = element.inputSlot;
        // Three appended elements of 3 floats, 2 floats and 4 bytes in one slot get offsets 0, 12
        // and 20. An explicit offset moves the running position too, so an element appended after
        // it follows directly.
        attribute.offset = element.alignedByteOffset == kAppendAligned ? nextOffset[element.inputSlot]
                                                                       : element.alignedByteOffset;
        nextOffset[element.inputSlot] = attribute.offset + bytes;
        // Semantics match without regard to case, but the index must be equal. An element that
        // matches no input keeps location -1 and is still stored.
        for (const ShaderInput& input : shader.inputs)
            if (strcasecmp(input.semantic.c_str(), element.semanticName) == 0 && input.index == element.semanticIndex)
                attribute.location = input.location;
        layout->attributes.push_back(attribute);
    }
    // Every input the shader reads must come from the layout, as Direct3D insists.
    for (const ShaderInput& input : shader.inputs) {
        // The check runs one way only: a layout without the TEXCOORD the shader reads is refused,
        // while one with a NORMAL it does not read passes.
        const bool supplied = std::any_of(layout->attributes.begin(), layout->attributes.end(),
                                          [&](const InputLayout::Attribute& a) { return a.location == input.location; });
        if (!supplied)
            return kInvalidArgument;
    }
    return Deliver(std::move(layout), out);
}

// ---- releases

void Release(Factory* o) { Drop(o); }
// Each overload gives up one reference, and Drop ignores null. The last reference deletes the
// object through RefCounted's virtual destructor, which frees its GL names and drops what it
// holds.
void Release(Adapter* o) { Drop(o); }
void Release(Output* o) { Drop(o); }
void Release(Device* o) { Drop(o); }
void Release(Context* o) { Drop(o); }
// The back buffer goes with the chain only if no view or caller still holds a reference to it.
void Release(SwapChain* o) { Drop(o); }
void Release(Texture2D* o) { Drop(o); }
void Release(RenderTargetView* o) { Drop(o); }
void Release(DepthStencilView* o) { Drop(o); }
void Release(DepthStencilState* o) { Drop(o); }
void Release(RasterizerState* o) { Drop(o); }
void Release(BlendState* o) { Drop(o); }
void Release(Buffer* o) { Drop(o); }
void Release(InputLayout* o) { Drop(o); }
void Release(VertexShader* o) { Drop(o); }
void Release(PixelShader* o) { Drop(o); }

} // namespace gfx
