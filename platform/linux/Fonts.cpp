// Our text renderer behind platform/Fonts.h on Linux: fontconfig finds the family, FreeType
// rasterises its glyphs once per pixel size into an atlas texture, and each string is drawn as
// textured quads with a small GL program of the renderer's own. Every piece of pipeline state
// it touches is put back afterwards.
#include "platform/Fonts.h"
#include "platform/linux/GlObjects.h"
#include "platform/linux/GlyphAtlas.h"
#include "platform/portable/TextRenderer.h"
#include <memory>

namespace {

using namespace linux_backend;
using portable::kQuadsPerBatch;
using portable::kVerticesPerQuad;
using portable::TextVertex;

// The answer Windows' text stack gives for a family it does not have ("no font found").
constexpr Result kNoSuchFontFamily = static_cast<Result>(0x88985002u);

// Pixel positions become clip space on the CPU (from the bound viewport), so the renderer needs
// no constant buffer and leaves the program's uniform-buffer bindings alone.
const char kVertexSource[] = R"(#version 330
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 colour;
out vec2 atlasUv;
out vec4 textColour;
void main()
{
    gl_Position = vec4(position, 0.0, 1.0);
    atlasUv = uv;
    textColour = colour;
}
)";

const char kPixelSource[] = R"(#version 330
uniform sampler2D atlas;
in vec2 atlasUv;
in vec4 textColour;
layout(location = 0) out vec4 result;
void main()
{
    result = vec4(textColour.rgb, textColour.a * texture(atlas, atlasUv).r);
}
)";

// An atlas on the GPU.
struct AtlasTexture {
    GLuint name = 0;
    AtlasTexture() = default;
    AtlasTexture(const AtlasTexture&) = delete;
    AtlasTexture& operator=(const AtlasTexture&) = delete;
    ~AtlasTexture()
    {
        if (name)
            glDeleteTextures(1, &name);
    }
};
using SizedAtlases = portable::SizedAtlases<AtlasTexture>;

GLuint Stage(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

namespace gfx {

struct Font {
    std::string file;
    int faceIndex = 0;
    GLuint program = 0, vertexArray = 0, vertices = 0;
    SizedAtlases atlases;
    ~Font()
    {
        atlases.Clear();
        if (program)
            glDeleteProgram(program);
        if (vertexArray)
            glDeleteVertexArrays(1, &vertexArray);
        if (vertices)
            glDeleteBuffers(1, &vertices);
    }
};

} // namespace gfx

namespace {

bool CreatePipeline(gfx::Font& font)
{
    const GLuint vertex = Stage(GL_VERTEX_SHADER, kVertexSource), pixel = Stage(GL_FRAGMENT_SHADER, kPixelSource);
    if (vertex && pixel) {
        font.program = glCreateProgram();
        glAttachShader(font.program, vertex);
        glAttachShader(font.program, pixel);
        glLinkProgram(font.program);
    }
    if (vertex)
        glDeleteShader(vertex);
    if (pixel)
        glDeleteShader(pixel);
    GLint linked = GL_FALSE;
    if (font.program)
        glGetProgramiv(font.program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
        return false;
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(font.program);
    glUniform1i(glGetUniformLocation(font.program, "atlas"), 0);
    glUseProgram(static_cast<GLuint>(previous));

    GLint previousArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    glGenVertexArrays(1, &font.vertexArray);
    glGenBuffers(1, &font.vertices);
    glBindVertexArray(font.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, font.vertices);
    glBufferData(GL_ARRAY_BUFFER, kQuadsPerBatch * kVerticesPerQuad * sizeof(TextVertex), nullptr, GL_STREAM_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex), reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TextVertex), reinterpret_cast<void*>(16));
    for (GLuint i = 0; i < 3; ++i)
        glEnableVertexAttribArray(i);
    glBindVertexArray(static_cast<GLuint>(previousArray));
    return true;
}

bool BuildAtlas(const gfx::Font& font, int pixelSize, SizedAtlases::Sized& atlas)
{
    if (!BuildGlyphAtlas(font.file, font.faceIndex, pixelSize, atlas.glyphs))
        return false;
    glGenTextures(1, &atlas.texture.name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas.texture.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.glyphs.width, atlas.glyphs.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.glyphs.coverage.data());
    // One texel per pixel: point sampling keeps the glyphs exactly as FreeType drew them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return true;
}

} // namespace

namespace gfx {

Result CreateFontWrapper(FontFactory* factory, Device* device, const char16_t* family, Font** out)
{
    if (!factory || !device || !family)
        return kInvalidArgument;
    auto font = std::make_unique<Font>();
    // fontconfig would quietly hand out any face; the program wants to know the family is missing.
    if (!FindFontFile(Utf8(family), font->file, font->faceIndex))
        return kNoSuchFontFamily;
    if (!CreatePipeline(*font))
        return kFail;
    *out = font.release();
    return 0;
}

void DrawString(Font* font, Context* context, const char16_t* text, float size, float x, float y, uint32_t color,
                uint32_t)
{
    if (!font || !context)
        return;
    const Viewport& viewport = context->viewport;
    const portable::TextViewport area{viewport.topLeftX, viewport.topLeftY, viewport.width, viewport.height};
    const auto build = [&](int pixelSize, SizedAtlases::Sized& atlas) { return BuildAtlas(*font, pixelSize, atlas); };
    const SizedAtlases::Sized* atlas = font->atlases.Find(text, size, x, y, area, build);
    if (!atlas)
        return;

    glUseProgram(font->program);
    glBindVertexArray(font->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, font->vertices);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas->texture.name);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);   // text always lies over the scene
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    portable::LayOutQuads(atlas->glyphs, area, text, x, y, color, [](const TextVertex* vertices, uint32_t quads) {
        const uint32_t count = quads * kVerticesPerQuad;
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(TextVertex)), vertices);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
        return true;
    });
    context->Restore();
}

void Release(Font* font) { delete font; }

} // namespace gfx
