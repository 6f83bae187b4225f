// The immediate context of platform/Graphics.h on OpenGL: bindings are recorded as Direct3D
// keeps them and turned into GL state (a linked program per shader pair, vertex attributes per
// input layout and buffer) when a draw needs them. Targets are textures in framebuffers of our
// own, stored top row first as Direct3D's are; Present copies the back buffer to the window.
#include "platform/linux/Backend.h"
#include "platform/linux/GlObjects.h"
#include <cstdio>
#include <cstring>

namespace {

using namespace linux_backend;

GLenum Comparison(gfx::Comparison comparison)
{
    switch (comparison) {
    case gfx::Comparison::Never: return GL_NEVER;
    case gfx::Comparison::Less: return GL_LESS;
    case gfx::Comparison::Equal: return GL_EQUAL;
    case gfx::Comparison::LessEqual: return GL_LEQUAL;
    case gfx::Comparison::Greater: return GL_GREATER;
    case gfx::Comparison::NotEqual: return GL_NOTEQUAL;
    case gfx::Comparison::GreaterEqual: return GL_GEQUAL;
    case gfx::Comparison::Always:
    default: return GL_ALWAYS;
    }
}

GLenum BlendFactor(gfx::Blend blend)
{
    switch (blend) {
    case gfx::Blend::Zero: return GL_ZERO;
    case gfx::Blend::One: return GL_ONE;
    case gfx::Blend::SrcColor: return GL_SRC_COLOR;
    case gfx::Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case gfx::Blend::SrcAlpha: return GL_SRC_ALPHA;
    case gfx::Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case gfx::Blend::DestAlpha: return GL_DST_ALPHA;
    case gfx::Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case gfx::Blend::DestColor: return GL_DST_COLOR;
    case gfx::Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case gfx::Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case gfx::Blend::BlendFactor: return GL_CONSTANT_COLOR;
    case gfx::Blend::InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

GLenum BlendEquation(gfx::BlendOp op)
{
    switch (op) {
    case gfx::BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case gfx::BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case gfx::BlendOp::Min: return GL_MIN;
    case gfx::BlendOp::Max: return GL_MAX;
    case gfx::BlendOp::Add:
    default: return GL_FUNC_ADD;
    }
}

void ApplyDepth(const gfx::DepthStencilDesc& desc)
{
    if (desc.depthEnable)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);   // also stops depth writes, as in Direct3D
    glDepthFunc(Comparison(desc.depthFunc));
    glDepthMask(desc.depthWriteMask ? GL_TRUE : GL_FALSE);
}

void ApplyRasterizer(const gfx::RasterizerDesc& desc)
{
    glPolygonMode(GL_FRONT_AND_BACK, desc.fillMode == gfx::FillMode::Wireframe ? GL_LINE : GL_FILL);
    if (desc.cullMode == gfx::CullMode::None) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(desc.cullMode == gfx::CullMode::Front ? GL_FRONT : GL_BACK);
    }
    // With the upper-left clip origin GL keeps the facing of clip space, so Direct3D's "clockwise
    // on screen" is GL's clockwise.
    glFrontFace(desc.frontCounterClockwise ? GL_CCW : GL_CW);
    if (desc.depthBias != 0 || desc.slopeScaledDepthBias != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(desc.slopeScaledDepthBias, static_cast<float>(desc.depthBias));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    if (desc.depthClipEnable)
        glDisable(GL_DEPTH_CLAMP);
    else
        glEnable(GL_DEPTH_CLAMP);
    if (desc.multisampleEnable)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    // Direct3D's scissor rectangles are not part of the contract: an enabled scissor would clip
    // to an empty rectangle there; here it is left off.
    glDisable(GL_SCISSOR_TEST);
}

void ApplyBlend(const gfx::BlendDesc& desc, const float* factor)
{
    const gfx::BlendTargetDesc& t = desc.target0;
    if (t.blendEnable)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFuncSeparate(BlendFactor(t.srcBlend), BlendFactor(t.destBlend), BlendFactor(t.srcBlendAlpha),
                        BlendFactor(t.destBlendAlpha));
    glBlendEquationSeparate(BlendEquation(t.blendOp), BlendEquation(t.blendOpAlpha));
    glColorMask((t.writeMask & 1) != 0, (t.writeMask & 2) != 0, (t.writeMask & 4) != 0, (t.writeMask & 8) != 0);
    if (factor)
        glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    else
        glBlendColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// windowRows: 0 for a texture target, the window's height when the back buffer is drawn in it.
void ApplyViewport(const gfx::Viewport& v, int windowRows)
{
    // Texture targets are stored top row first, so the viewport's top edge is their first row;
    // the window counts its rows from the bottom.
    const float top = windowRows > 0 ? static_cast<float>(windowRows) - v.topLeftY - v.height : v.topLeftY;
    glViewportIndexedf(0, v.topLeftX, top, v.width, v.height);
    glDepthRangeIndexed(0, v.minDepth, v.maxDepth);
}

GLuint LinkProgram(const gfx::VertexShader* vertex, const gfx::PixelShader* pixel)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex->shader);
    if (pixel)
        glAttachShader(program, pixel->shader);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "Glimmerfen: a vertex and pixel shader pair does not link:\n%s\n", log);
        glDeleteProgram(program);
        return 0;
    }
    // Constant registers b0... of the vertex stage are uniform-buffer bindings 0...; the pixel
    // stage has no constant buffers in the contract, so its blocks read bindings nothing fills.
    const auto bind = [program](const std::vector<ShaderBlock>& blocks, GLuint base) {
        for (const ShaderBlock& block : blocks) {
            const GLuint index = glGetUniformBlockIndex(program, block.name.c_str());
            if (index != GL_INVALID_INDEX)
                glUniformBlockBinding(program, index, base + block.binding);
        }
    };
    bind(vertex->translated.blocks, 0);
    if (pixel)
        bind(pixel->translated.blocks, 14);
    return program;
}

// Readies program and vertex input for a draw; false when nothing can be drawn.
bool Prepare(gfx::Context& c)
{
    if (!c.vertexShader || c.topology == gfx::Topology::Undefined)
        return false;
    if (c.programDirty) {
        const auto key = std::make_pair(c.vertexShader->shader, c.pixelShader ? c.pixelShader->shader : 0u);
        auto found = c.programs.find(key);
        if (found == c.programs.end())
            found = c.programs.emplace(key, LinkProgram(c.vertexShader, c.pixelShader)).first;
        glUseProgram(found->second);
        c.programDirty = false;
    }
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program == 0)
        return false;
    if (c.inputDirty) {
        glBindVertexArray(c.vertexArray);
        uint32_t enabled = 0;
        if (c.inputLayout) {
            for (const gfx::InputLayout::Attribute& a : c.inputLayout->attributes) {
                const gfx::Context::VertexBinding& binding = c.vertexBuffers[a.slot];
                if (a.location < 0 || a.location >= 32 || !binding.buffer)
                    continue;
                glBindBuffer(GL_ARRAY_BUFFER, binding.buffer->buffer);
                const auto* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(binding.offset + a.offset));
                const auto location = static_cast<GLuint>(a.location);
                if (a.integer)
                    glVertexAttribIPointer(location, a.components, a.type, static_cast<GLsizei>(binding.stride), offset);
                else
                    glVertexAttribPointer(location, a.components, a.type, a.normalized ? GL_TRUE : GL_FALSE,
                                          static_cast<GLsizei>(binding.stride), offset);
                glEnableVertexAttribArray(location);
                enabled |= 1u << a.location;
            }
        }
        for (uint32_t location = 0; location < 32; ++location)
            if ((c.enabledAttributes & ~enabled) & (1u << location))
                glDisableVertexAttribArray(location);
        c.enabledAttributes = enabled;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.indexBuffer ? c.indexBuffer->buffer : 0);
        c.inputDirty = false;
    }
    return true;
}

GLenum Mode(gfx::Topology topology) { return topology == gfx::Topology::LineList ? GL_LINES : GL_TRIANGLES; }

} // namespace

namespace gfx {

Context::Context()
{
    glGenVertexArrays(1, &vertexArray);
    depthState = gfx::kDefaultDepthStencil;
    rasterizer = gfx::kDefaultRasterizer;
    blend = gfx::kDefaultBlend;
    glDisable(GL_DITHER);
    Restore();
}

Context::~Context()
{
    for (auto& [shaders, program] : programs)
        if (program)
            glDeleteProgram(program);
    for (auto& [textures, framebuffer] : framebuffers)
        glDeleteFramebuffers(1, &framebuffer);
    glDeleteVertexArrays(1, &vertexArray);
    Drop(vertexShader);
    Drop(pixelShader);
    Drop(inputLayout);
    for (VertexBinding& binding : vertexBuffers)
        Drop(binding.buffer);
    Drop(indexBuffer);
    for (Buffer*& buffer : constantBuffers)
        Drop(buffer);
    Drop(target);
    Drop(depth);
}

GLuint Context::Framebuffer(GLuint color, GLuint depthTexture)
{
    const auto key = std::make_pair(color, depthTexture);
    auto found = framebuffers.find(key);
    if (found != framebuffers.end())
        return found->second;
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
    const GLenum buffer = color ? GL_COLOR_ATTACHMENT0 : GL_NONE;
    glDrawBuffers(1, &buffer);
    glReadBuffer(buffer);
    framebuffers.emplace(key, framebuffer);
    return framebuffer;
}

void Context::BindTargets()
{
    const bool window =
        target && linux_backend::WindowTakesBackBuffer(*target->texture, depth ? depth->texture : nullptr);
    if (target)
        target->texture->inWindow = window;
    if (window) {
        // The back buffer is the window itself (its depth buffer stands in for the bound one):
        // no copy at Present. The window's rows run bottom up; a lower-left clip origin draws
        // the same image in the same memory order, with the same edge rule, as the upper-left
        // origin does in a texture.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    } else {
        const GLuint color = target ? target->texture->Storage() : 0;
        const GLuint depthTexture = depth ? depth->texture->Storage() : 0;
        glBindFramebuffer(GL_FRAMEBUFFER, color || depthTexture ? Framebuffer(color, depthTexture) : 0);
        glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    }
    ApplyViewport(viewport, WindowRows());
}

int Context::WindowRows() const
{
    return target && target->texture->inWindow ? static_cast<int>(target->texture->desc.height) : 0;
}

void Context::Restore()
{
    ApplyDepth(depthState);
    ApplyRasterizer(rasterizer);
    ApplyBlend(blend, nullptr);
    BindTargets();
    programDirty = inputDirty = true;
}

// ---- immediate context

void OMSetRenderTargets(Context* c, RenderTargetView* target, DepthStencilView* depth)
{
    linux_backend::Hold(c->target, target);
    linux_backend::Hold(c->depth, depth);
    c->BindTargets();
}

void OMSetDepthStencilState(Context* c, DepthStencilState* state, uint32_t)
{
    c->depthState = state ? state->desc : gfx::kDefaultDepthStencil;
    ApplyDepth(c->depthState);
}

void OMSetBlendState(Context* c, BlendState* state, const float* blendFactor, uint32_t)
{
    c->blend = state ? state->desc : gfx::kDefaultBlend;
    ApplyBlend(c->blend, blendFactor);
}

void RSSetViewport(Context* c, const Viewport& viewport)
{
    c->viewport = viewport;
    ApplyViewport(viewport, c->WindowRows());
}

void IASetVertexBuffer(Context* c, uint32_t slot, Buffer* buffer, uint32_t stride, uint32_t offset)
{
    if (slot >= 16)
        return;
    linux_backend::Hold(c->vertexBuffers[slot].buffer, buffer);
    c->vertexBuffers[slot].stride = stride;
    c->vertexBuffers[slot].offset = offset;
    c->inputDirty = true;
}

void IASetIndexBuffer(Context* c, Buffer* buffer, Format format, uint32_t offset)
{
    linux_backend::Hold(c->indexBuffer, buffer);
    c->indexFormat = format;
    c->indexOffset = offset;
    c->inputDirty = true;
}

void IASetInputLayout(Context* c, InputLayout* layout)
{
    linux_backend::Hold(c->inputLayout, layout);
    c->inputDirty = true;
}

void IASetPrimitiveTopology(Context* c, Topology topology) { c->topology = topology; }

void VSSetConstantBuffer(Context* c, uint32_t slot, Buffer* buffer)
{
    if (slot >= 14)
        return;
    linux_backend::Hold(c->constantBuffers[slot], buffer);
    glBindBufferBase(GL_UNIFORM_BUFFER, slot, buffer ? buffer->buffer : 0);
}

void VSSetShader(Context* c, VertexShader* shader)
{
    linux_backend::Hold(c->vertexShader, shader);
    c->programDirty = true;
}

void PSSetShader(Context* c, PixelShader* shader)
{
    linux_backend::Hold(c->pixelShader, shader);
    c->programDirty = true;
}

// OpenGL 3.3 has none of these stages; the program only ever clears them.
void GSSetShader(Context*, GeometryShader*) {}
void HSSetShader(Context*, HullShader*) {}
void DSSetShader(Context*, DomainShader*) {}
void CSSetShader(Context*, ComputeShader*) {}

Result Map(Context*, Buffer* buffer, MapType type, void** data)
{
    if (!buffer || !data || type != MapType::WriteDiscard || buffer->desc.usage != Usage::Dynamic || buffer->mapped)
        return kInvalidArgument;
    // Invalidating gives fresh storage: draws already issued keep reading the old contents.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->buffer);
    void* pointer = glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, buffer->desc.byteWidth,
                                     GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    if (!pointer)
        return linux_backend::kOutOfMemory;
    buffer->mapped = true;
    *data = pointer;
    return 0;
}

void Unmap(Context*, Buffer* buffer)
{
    if (!buffer || !buffer->mapped)
        return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->buffer);
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    buffer->mapped = false;
}

void ClearRenderTargetView(Context* c, RenderTargetView* target, const float rgba[4])
{
    if (!target)
        return;
    // A clear ignores the blend state's write mask, as Direct3D's does. A view that is bound is
    // cleared where it is bound: a framebuffer switch makes llvmpipe carry out all it has queued,
    // the clear included, as a pass over the whole texture of its own.
    const bool bound = c->target == target;
    if (bound && target->texture->inWindow !=
                     linux_backend::WindowTakesBackBuffer(*target->texture, c->depth ? c->depth->texture : nullptr))
        c->BindTargets();   // the window's size changed: each frame starts with this clear
    if (!bound)
        glBindFramebuffer(GL_FRAMEBUFFER, target->texture->inWindow ? 0 : c->Framebuffer(target->texture->Storage(), 0));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearBufferfv(GL_COLOR, 0, rgba);
    ApplyBlend(c->blend, nullptr);
    if (!bound)
        c->BindTargets();
}

void ClearDepthStencilView(Context* c, DepthStencilView* depth, uint32_t clearFlags, float depthValue, uint8_t)
{
    if (!depth || !(clearFlags & kClearDepth))
        return;
    const bool bound = c->depth == depth;
    if (!bound)
        glBindFramebuffer(GL_FRAMEBUFFER, c->Framebuffer(0, depth->texture->Storage()));
    glDepthMask(GL_TRUE);
    glClearBufferfv(GL_DEPTH, 0, &depthValue);
    ApplyDepth(c->depthState);
    if (!bound)
        c->BindTargets();
}

void Draw(Context* c, uint32_t vertexCount, uint32_t startVertex)
{
    if (vertexCount == 0 || !Prepare(*c))
        return;
    glDrawArrays(Mode(c->topology), static_cast<GLint>(startVertex), static_cast<GLsizei>(vertexCount));
}

void DrawIndexed(Context* c, uint32_t indexCount, uint32_t startIndex, int32_t baseVertex)
{
    if (indexCount == 0 || !c->indexBuffer || !Prepare(*c))
        return;
    const bool wide = c->indexFormat != Format::Unknown && c->indexFormat != Format::R16Uint;
    const uintptr_t offset = c->indexOffset + static_cast<uintptr_t>(startIndex) * (wide ? 4 : 2);
    glDrawElementsBaseVertex(Mode(c->topology), static_cast<GLsizei>(indexCount),
                             wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset),
                             baseVertex);
}

Result Present(SwapChain* swapChain, uint32_t syncInterval, uint32_t)
{
    SDL_Window* window = linux_backend::MainWindow();
    if (!swapChain || !window)
        return linux_backend::kInvalidCall;
    if (syncInterval != swapChain->syncInterval) {
        SDL_GL_SetSwapInterval(static_cast<int>(syncInterval));
        swapChain->syncInterval = syncInterval;
    }
    if (swapChain->backBuffer->inWindow) {
        SDL_GL_SwapWindow(window);
        return 0;
    }
    // The back buffer is stored top row first and the window bottom row first: the copy flips
    // it, and stretches it to the window's size as DXGI does.
    const TextureDesc& desc = swapChain->backBuffer->desc;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    GLint drawFramebuffer = 0, readFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    GLuint& source = linux_backend::state.presentSource;
    if (!source)
        glGenFramebuffers(1, &source);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, swapChain->backBuffer->Storage(), 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool same = width == static_cast<int>(desc.width) && height == static_cast<int>(desc.height);
    glBlitFramebuffer(0, 0, static_cast<GLint>(desc.width), static_cast<GLint>(desc.height), 0, height, width, 0,
                      GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    return 0;
}

} // namespace gfx
