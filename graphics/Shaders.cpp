// The three shader programs, compiled from .\Shaders\ at start-up.
#include "graphics/Shaders.h"
#include "shell/DebugConsole.h"
#include "shell/ErrorReport.h"
#include <string>

namespace {

// ColorVertex: position then colour, both from slot 0, per vertex.
const gfx::InputElement kColorVertexLayout[2] = {
    {.semanticName = "POSITION",
     .semanticIndex = 0,
     .format = gfx::Format::R32G32B32Float,
     .inputSlot = 0,
     .alignedByteOffset = 0,
     .perInstance = 0,
     .instanceDataStepRate = 0},
    {.semanticName = "COLOR",
     .semanticIndex = 0,
     .format = gfx::Format::R32G32B32A32Float,
     .inputSlot = 0,
     .alignedByteOffset = gfx::kAppendAligned,
     .perInstance = 0,
     .instanceDataStepRate = 0},
};

// Compiles one entry point; the code object is only needed until the creating calls are done.
struct CompiledCode {
    gfx::Blob* blob = nullptr;
    ~CompiledCode() { gfx::Release(blob); }
    const void* data() const { return gfx::BlobData(blob); }
    size_t size() const { return gfx::BlobSize(blob); }
};

} // namespace

ShaderProgram::~ShaderProgram()
{
    gfx::Release(vertexShader);
    gfx::Release(pixelShader);
    gfx::Release(inputLayout);
}

bool LoadShaderProgram(gfx::Device* device, const char16_t* name, ShaderProgram& program, const ResultReporter& report)
{
    const std::u16string path = u".\\Shaders\\" + std::u16string(name) + u".hlsl";

    CompiledCode vertexCode;
    if (!CheckResult(report, FailureCode::CompileShader, gfx::CompileShaderFromFile(path.c_str(), "VShader", "vs_4_0", &vertexCode.blob)))
        return false;
    if (!CheckResult(report, FailureCode::CreateShader, gfx::CreateVertexShader(device, vertexCode.data(), vertexCode.size(), &program.vertexShader)))
        return false;
    if (!CheckResult(report, FailureCode::CreateInputLayout, gfx::CreateInputLayout(device, kColorVertexLayout, 2, vertexCode.data(),
                                                     vertexCode.size(), &program.inputLayout)))
        return false;

    CompiledCode pixelCode;
    if (!CheckResult(report, FailureCode::CompileShader, gfx::CompileShaderFromFile(path.c_str(), "PShader", "ps_4_0", &pixelCode.blob)))
        return false;
    if (!CheckResult(report, FailureCode::CreateShader, gfx::CreatePixelShader(device, pixelCode.data(), pixelCode.size(), &program.pixelShader)))
        return false;

    program.loaded = true;
    return true;
}

Result LoadShaders(GraphicsState& g, const ResultReporter& report)
{
    report.console.Write(u"Loading shaders... ");
    gfx::Device* device = g.device.device;
    // The first failure stops the stage; LastResult holds the failing call's code.
    if (!LoadShaderProgram(device, u"main", g.mainProgram, report) ||
        !LoadShaderProgram(device, u"test", g.testProgram, report) ||
        !LoadShaderProgram(device, u"plain", g.plainProgram, report))
        return report.lastResult;
    report.console.Write(u"done\n");
    return 0;
}

void BindShaderProgram(GraphicsDevice& d, const ShaderProgram& program)
{
    // An unloaded program binds nothing: the previous one stays in force.
    if (!program.loaded || d.shadow.program == &program)
        return;
    d.shadow.program = &program;
    gfx::Context* context = d.context;
    gfx::VSSetShader(context, program.vertexShader);
    gfx::PSSetShader(context, program.pixelShader);
    gfx::IASetInputLayout(context, program.inputLayout);
    gfx::GSSetShader(context, program.geometryShader);
    gfx::HSSetShader(context, program.hullShader);
    gfx::CSSetShader(context, program.computeShader);
    gfx::DSSetShader(context, program.domainShader);
}
