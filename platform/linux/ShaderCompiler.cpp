// The HLSL compiler of the Linux backend: the program's own .hlsl files compiled at start-up by
// glslang's HLSL front end to SPIR-V, then by SPIRV-Cross to GLSL. The blob carries the GLSL
// with what the GL side needs to know of it: the semantics and locations of the vertex inputs
// and the binding of each constant block. Implements CompileShaderFromFile and the blob calls
// of platform/Graphics.h.
#include "platform/linux/Backend.h"
#include "platform/linux/BoundedRun.h"
#include "platform/linux/GlObjects.h"
#include "platform/linux/SystemErrors.h"
#include "platform/portable/RegularFile.h"
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>
#include <cctype>
#include <cstring>
#include <memory>
#include <sstream>

namespace {

using linux_backend::ShaderBlock;
using linux_backend::ShaderInput;
using linux_backend::TranslatedShader;
using linux_backend::state;

// Turns an HLSL file into a self-describing text blob and reads such blobs back.
// CompileShaderFromFile loads the source, ToSpirv compiles it, ToGlsl translates the result and
// fills a TranslatedShader, and Serialise writes that behind this magic text.
// ParseTranslatedShader reads the same layout, so it and Serialise must change together. The magic
// has to stay two words with one space between them, because the parser reads two words and joins
// them again before comparing.
constexpr char kMagic[] = "GLIMMERFEN-GLSL 1";

// "TEXCOORD3" is semantic "TEXCOORD", index 3, the way Direct3D splits it.
ShaderInput SplitSemantic(const char* text, int location)
{
    ShaderInput input;
    input.location = location;
    std::string name = text ? text : "";
    // Walks back over the trailing digits only. For "TEXCOORD3" the position goes from 9 to 8,
    // which leaves "TEXCOORD" as the name and "3" as the index; a digit in the middle of a name
    // stays there. Without trailing digits the index keeps its initial value.
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
    if (digits < name.size())
        input.index = static_cast<uint32_t>(std::stoul(name.substr(digits)));
    name.resize(digits);
    // Direct3D ignores case in semantics, so one spelling in capitals stands for all: "TexCoord3"
    // also becomes TEXCOORD with index 3.
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    input.semantic = name;
    return input;
}

void Configure(glslang::TShader& shader, const char* const& text, const int& length, const char* const& name,
               const char* entryPoint, EShLanguage stage)
{
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setEntryPoint(entryPoint);
    shader.setSourceEntryPoint(entryPoint);
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Keeps each input's semantic in the SPIR-V, where the input layout finds it.
    shader.setEnvTargetHlslFunctionality1();
}

constexpr auto kMessages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl);

// The program's shaders are about 1 KiB each. glslang's parser needs about 1 KiB of stack per
// byte of nested source (measured: 10,000 nested parentheses, 20 KB, ran in 24 MiB and not in
// 16), so the source after its macros is held to 64 KiB and the thread given 256 MiB.
constexpr size_t kMaxPreprocessedBytes = 64 << 10;

bool ToSpirv(const std::string& source, const std::string& name, const char* entryPoint, bool vertex,
             std::vector<unsigned int>& spirv)
{
    // Once per process, whichever thread comes first: the start-up warm-up may be compiling too.
    static const bool started = glslang::InitializeProcess();
    if (!started)
        return false;
    const EShLanguage stage = vertex ? EShLangVertex : EShLangFragment;
    const char* text = source.c_str();
    const int length = static_cast<int>(source.size());
    const char* names = name.c_str();
    {
        glslang::TShader measure(stage);
        Configure(measure, text, length, names, entryPoint, stage);
        glslang::TShader::ForbidIncluder includer;
        std::string expanded;
        if (!measure.preprocess(GetDefaultResources(), 100, ENoProfile, false, false, kMessages, &expanded, includer) ||
            expanded.size() > kMaxPreprocessedBytes)
            return false;
    }
    glslang::TShader shader(stage);
    Configure(shader, text, length, names, entryPoint, stage);
    if (!shader.parse(GetDefaultResources(), 100, false, kMessages))
        return false;
    glslang::TProgram program;
    program.addShader(&shader);
    // glslang only warns about an entry point it cannot find; Direct3D's compiler fails.
    if (!program.link(kMessages) || program.getIntermediate(stage)->getNumEntryPoints() < 1)
        return false;
    glslang::GlslangToSpv(*program.getIntermediate(stage), spirv);
    return !spirv.empty();
}

} // namespace

// Compiles one tiny shader per stage for the side effect alone: glslang is started and its HLSL
// tables for both stages are built before the real shaders need them. Results and failures are
// dropped, since a real compile meets the same failure and reports it. The SPIRV-Cross half is not
// exercised.
void linux_backend::WarmUpShaderCompiler()
{
    static const char kVertex[] = "float4 VShader(float4 p : POSITION) : SV_POSITION { return p; }";
    static const char kPixel[] = "float4 PShader(float4 p : SV_POSITION) : SV_TARGET { return p; }";
    std::vector<unsigned int> spirv;
    ToSpirv(kVertex, "warm-up", "VShader", true, spirv);
    spirv.clear();
    ToSpirv(kPixel, "warm-up", "PShader", false, spirv);
}

namespace {

// Owns the SPIRV-Cross context, and with it everything made from it: the parsed code, the
// compiler, the options, the resource lists and the returned strings. That is why ToGlsl can
// return at any point without other cleanup, and why it must copy what it keeps.
struct CrossContext {
    spvc_context context = nullptr;
    ~CrossContext()
    {
        if (context)
            spvc_context_destroy(context);
    }
};

// The list belongs to the context and must not be freed by the caller. On failure the count is 0,
// so the callers' loops do not touch the list.
const spvc_reflected_resource* Resources(spvc_resources resources, spvc_resource_type type, size_t& count)
{
    const spvc_reflected_resource* list = nullptr;
    count = 0;
    if (spvc_resources_get_resource_list_for_type(resources, type, &list, &count) != SPVC_SUCCESS)
        count = 0;
    return list;
}

// GLSL 3.30 for any OpenGL 3.3 driver. At that version the stages' varyings match by name, so
// both sides are named after their location; constant blocks are named per stage and bound to
// their register after linking.
bool ToGlsl(const std::vector<unsigned int>& spirv, bool vertex, TranslatedShader& out)
{
    CrossContext cross;
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_compiler_options options = nullptr;
    spvc_resources resources = nullptr;
    // Each step needs the handle made by the one before it, and the chain stops at the first
    // failure. The compiler takes over the parsed code, so ir must not be used after that step.
    if (spvc_context_create(&cross.context) != SPVC_SUCCESS ||
        spvc_context_parse_spirv(cross.context, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(cross.context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                     &compiler) != SPVC_SUCCESS ||
        spvc_compiler_create_compiler_options(compiler, &options) != SPVC_SUCCESS ||
        spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS)
        return false;
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    // Without this extension GLSL 3.30 cannot state a block's binding in the source, so the
    // bindings travel in out.blocks instead.
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
    spvc_compiler_install_compiler_options(compiler, options);

    size_t count = 0;
    const spvc_reflected_resource* inputs = Resources(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, count);
    for (size_t i = 0; i < count; ++i) {
        const int location = static_cast<int>(spvc_compiler_get_decoration(compiler, inputs[i].id, SpvDecorationLocation));
        // Vertex inputs are recorded with their semantics for the input layout. Pixel inputs are
        // only renamed, to meet the vertex outputs.
        if (vertex) {
            out.inputs.push_back(SplitSemantic(
                spvc_compiler_get_decoration_string(compiler, inputs[i].id, SpvDecorationUserSemantic), location));
        } else {
            spvc_compiler_set_name(compiler, inputs[i].id, ("glimmerfen_varying_" + std::to_string(location)).c_str());
        }
    }
    if (vertex) {
        const spvc_reflected_resource* outputs = Resources(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, count);
        for (size_t i = 0; i < count; ++i) {
            const auto location = spvc_compiler_get_decoration(compiler, outputs[i].id, SpvDecorationLocation);
            // A vertex output and a pixel input at location 1 both become glimmerfen_varying_1,
            // which is what links them. The prefix must be the same in both places, and the names
            // must be set before the compile call below.
            spvc_compiler_set_name(compiler, outputs[i].id, ("glimmerfen_varying_" + std::to_string(location)).c_str());
        }
    }
    const spvc_reflected_resource* blocks = Resources(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, count);
    for (size_t i = 0; i < count; ++i) {
        ShaderBlock block;
        block.binding = spvc_compiler_get_decoration(compiler, blocks[i].id, SpvDecorationBinding);
        // The stage is part of the name because OpenGL treats equally named blocks of a linked
        // program as one. Binding 0 gives VertexConstants0 in one stage and PixelConstants0 in the
        // other, so they can hold different data.
        block.name = std::string(vertex ? "VertexConstants" : "PixelConstants") + std::to_string(block.binding);
        // The type is renamed, not the variable: in GLSL the block's name, by which it is looked
        // up, comes from the structure type.
        spvc_compiler_set_name(compiler, blocks[i].base_type_id, block.name.c_str());
        out.blocks.push_back(block);
    }
    const char* source = nullptr;
    if (spvc_compiler_compile(compiler, &source) != SPVC_SUCCESS || !source)
        return false;
    out.vertex = vertex;
    // Copies the text, which the context frees when this function returns.
    out.source = source;
    return true;
}

// Writes one record per line, such as "input TEXCOORD 3 1" or "block VertexConstants0 0", and then
// "source" with the byte count and the text itself. The source must come last, because the parser
// stops after it.
std::string Serialise(const TranslatedShader& shader)
{
    std::ostringstream bytes;
    bytes << kMagic << ' ' << (shader.vertex ? "vertex" : "pixel") << '\n';
    for (const ShaderInput& input : shader.inputs)
        bytes << "input " << input.semantic << ' ' << input.index << ' ' << input.location << '\n';
    for (const ShaderBlock& block : shader.blocks)
        bytes << "block " << block.name << ' ' << block.binding << '\n';
    bytes << "source " << shader.source.size() << '\n' << shader.source;
    return bytes.str();
}

// HLSL to the blob's bytes within bounds (BoundedRun.h): a source that would take more stack,
// memory or time fails as one that does not compile. A compile of the program's shaders takes at
// most 8.5 MiB, glslang's built-in tables included (measured); a macro that doubles its text
// reaches the 32 MiB in about 3 s.
bool Translate(std::string source, const std::string& name, const char* entryPoint, bool vertex, std::string& bytes)
{
    struct Job {
        std::string source, name, entryPoint, bytes;
        bool vertex = false, translated = false;
    };
    auto job = std::make_shared<Job>();
    job->source = std::move(source);
    job->name = name;
    job->entryPoint = entryPoint;
    job->vertex = vertex;
    const bool ran = linux_backend::RunBounded(
        [job] {
            std::vector<unsigned int> spirv;
            TranslatedShader translated;
            job->translated = ToSpirv(job->source, job->name, job->entryPoint.c_str(), job->vertex, spirv) &&
                              ToGlsl(spirv, job->vertex, translated);
            if (job->translated)
                job->bytes = Serialise(translated);
        },
        {256u << 20, 32u << 20, std::chrono::seconds(10)});
    if (!ran || !job->translated)
        return false;
    bytes = std::move(job->bytes);
    return true;
}

} // namespace

namespace linux_backend {

bool ParseTranslatedShader(const void* code, size_t size, TranslatedShader& shader)
{
    if (!code || size == 0)
        return false;
    std::istringstream bytes(std::string(static_cast<const char*>(code), size));
    std::string magic, version, stage;
    if (!(bytes >> magic >> version >> stage) || magic + " " + version != kMagic ||
        (stage != "vertex" && stage != "pixel"))
        return false;
    // Reset only once the header has matched, so a foreign blob leaves the caller's shader alone.
    // A failure further down leaves it partly filled.
    shader = TranslatedShader{};
    shader.vertex = stage == "vertex";
    std::string word;
    while (bytes >> word) {
        if (word == "input") {
            ShaderInput input;
            if (!(bytes >> input.semantic >> input.index >> input.location))
                return false;
            shader.inputs.push_back(input);
        } else if (word == "block") {
            ShaderBlock block;
            if (!(bytes >> block.name >> block.binding))
                return false;
            shader.blocks.push_back(block);
        } else if (word == "source") {
            size_t length = 0;
            // Takes exactly the one newline that ends the record; otherwise it would count as the
            // first byte of the source and the last byte would be lost.
            if (!(bytes >> length) || bytes.get() != '\n')
                return false;
            shader.source.resize(length);
            bytes.read(shader.source.data(), static_cast<std::streamsize>(length));
            // A blob cut short yields fewer bytes than announced and is refused.
            return static_cast<size_t>(bytes.gcount()) == length;
        } else {
            return false;
        }
    }
    // The records ended without a source, so there is nothing to compile.
    return false;
}

} // namespace linux_backend

namespace gfx {

Result CompileShaderFromFile(const char16_t* path, const char* entryPoint, const char* profile, Blob** out)
{
    if (!path || !entryPoint || !profile || !out)
        return kInvalidArgument;
    const std::string file = linux_backend::LocalPath(path);
    std::string source;
    int error = 0;
    if (!ReadRegularFile(file, source, error))
        return linux_backend::ResultFromErrno(error);

    // The two profiles of Direct3D 10 hardware the program compiles for; the compiler of Windows
    // answers anything it cannot build with E_FAIL, and so does this one.
    const bool vertex = std::strncmp(profile, "vs_", 3) == 0;
    if (!vertex && std::strncmp(profile, "ps_", 3) != 0)
        return linux_backend::kFail;
    auto blob = std::make_unique<Blob>();
    if (!Translate(std::move(source), file, entryPoint, vertex, blob->bytes))
        return linux_backend::kFail;
    *out = blob.release();
    return 0;
}

// The pointer stays valid only as long as the blob does, and the blob must not be null.
const void* BlobData(Blob* blob) { return blob->bytes.data(); }
size_t BlobSize(Blob* blob) { return blob->bytes.size(); }
void Release(Blob* blob) { linux_backend::Drop(blob); }

} // namespace gfx
