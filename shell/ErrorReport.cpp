/*
 * Turns a failed platform result into the text of a message box. CheckResult drives it: a failure
 * goes to the console first, then FailureMessage picks a template from the table by failure code
 * and fills in the result, taking the wording from ResultCodeText. A success leaves before any
 * text is built.
 */
#include "shell/ErrorReport.h"
#include "platform/ResultText.h"
#include "platform/Window.h"
#include "shell/Text.h"
#include <cstdio>

namespace {

struct FailureEntry {
    FailureCode code;
    const char16_t* text;
};

// Rows are found by their code, not by position, so their order is free. The templates for whole
// stages carry no placeholder, so the result's value does not show in their box.
const FailureEntry kFailures[] = {
    {FailureCode::HardwareStage, u"Hardware enumeration failed! Program will now terminate."},
    {FailureCode::DeviceStage, u"DirectX11 initialization failed! Program will now terminate."},
    {FailureCode::InputStage, u"HID objects registration failed! Program will now terminate."},
    {FailureCode::ShaderStage, u"Shaders initialization failed! Program will now terminate."},
    {FailureCode::FontStage, u"Fonts initialization failed! Program will now terminate."},
    {FailureCode::StartingGraphicsStage, u"Graphics initialization failed! Program will now terminate."},
    {FailureCode::PhysicsStage, u"Physics initialization failed! Program will now terminate."},
    {FailureCode::CreateFactory, u"Unable to create DirectX graphics interface factory.\nError code: %s (0x%X)"},
    {FailureCode::EnumerateAdapter, u"Unable to enumerate graphic adapter.\nError code: %s (0x%X)"},
    {FailureCode::EnumerateOutput, u"Unable to enumerate output device.\nError code: %s (0x%X)"},
    {FailureCode::CountDisplayModes, u"Unable to enumerate output modes count.\nError code: %s (0x%X)"},
    {FailureCode::ListDisplayModes, u"Unable to fill output modes list.\nError code: %s (0x%X)"},
    {FailureCode::ReadAdapterDescription, u"Unable to get GPU description.\nError code: %s (0x%X)"},
    {FailureCode::ReadMemoryStatus, u"Unable to get memory info.\nError code: %s (0x%X)"},
    {FailureCode::CreateSwapChain, u"Unable to create swapchain.\nError code: %s (0x%X)"},
    {FailureCode::GetSurfaceBuffer, u"Unable to create surface buffer.\nError code: %s (0x%X)"},
    {FailureCode::CreateRenderTarget, u"Unable to create render target.\nError code: %s (0x%X)"},
    {FailureCode::CreateDepthTexture, u"Unable to create depth stencil texture.\nError code: %s (0x%X)"},
    {FailureCode::CreateDepthState, u"Unable to create depth stencil state.\nError code: %s (0x%X)"},
    {FailureCode::CreateDepthView, u"Unable to create depth stencil view.\nError code: %s (0x%X)"},
    {FailureCode::CreateRasterizerState, u"Unable to create rasterizer state.\nError code: %s (0x%X)"},
    {FailureCode::CreateBlendState, u"Unable to create alpha blending state.\nError code: %s (0x%X)"},
    {FailureCode::CompileShader, u"Unable to compile shader from file.\nError code: %s (0x%X)"},
    {FailureCode::CreateShader, u"Unable to create shader.\nError code: %s (0x%X)"},
    {FailureCode::CreateInputLayout, u"Unable to create input layout from shader.\nError code: %s (0x%X)"},
    {FailureCode::CreateFontFactory, u"Unable to create font wrapper factory.\nError code: %s (0x%X)"},
    {FailureCode::CreateFont, u"Unable to create font wrapper.\nError code: %s (0x%X)"},
    {FailureCode::CreateVertexBuffer, u"Unable to create vertex buffer.\nError code: %s (0x%X)"},
    {FailureCode::CreateConstantBuffer, u"Unable to create constant buffer.\nError code: %s (0x%X)"},
    {FailureCode::CreateIndexBuffer, u"Unable to create index buffer.\nError code: %s (0x%X)"},
};

const char16_t* FailureFormat(FailureCode failureCode)
{
    for (const FailureEntry& entry : kFailures)
        if (entry.code == failureCode)
            return entry.text;
    // A code without a row gets a terminated string rather than null, because FailureMessage
    // dereferences the pointer without a check.
    return u"";
}

constexpr size_t kMessageCapacity = 512;

} // namespace

std::u16string ResultCodeText(Result code)
{
    std::u16string text;
    if (SystemResultText(code, text))
        return text;
    const uint32_t bits = static_cast<uint32_t>(code);
    // A high half of 0x8004 with a low half above 0x200 is numbered from there: 0x80040201 gives
    // "IDispatch error #1", while 0x80040200 falls through to "Unknown error 0x80040200".
    if ((bits >> 16) == 0x8004u && (bits & 0xFFFFu) > 0x0200u)
        return FormatText(64, "IDispatch error #%d", static_cast<int>((bits & 0xFFFFu) - 0x200u));
    return FormatText(64, "Unknown error 0x%0lX", static_cast<unsigned long>(bits));
}

std::u16string FailureMessage(FailureCode failureCode, Result code)
{
    // Only two placeholders exist in the table: %s for the text and %X inside "0x%X".
    std::u16string message;
    // Inserted text is not scanned again, so a percent sign in the system's wording stays literal.
    // Reading p[1] stays in bounds, since a percent sign is followed at least by the terminator.
    // With no system text, 0x80040201 turns "%s (0x%X)" into "IDispatch error #1 (0x80040201)".
    for (const char16_t* p = FailureFormat(failureCode); *p; ++p) {
        if (p[0] == u'%' && p[1] == u's') {
            message += ResultCodeText(code);
            // Steps onto the placeholder's letter; the loop's own increment then steps past it.
            ++p;
        } else if (p[0] == u'%' && p[1] == u'X') {
            // Eight hex digits at most for 32 bits, well within the 15 characters allowed.
            message += FormatText(16, "%X", static_cast<unsigned>(code));
            ++p;
        } else {
            message.push_back(*p);
        }
    }
    // At most 511 code units stay, which leaves one of the 512 for a terminator.
    if (message.size() > kMessageCapacity - 1)
        message.resize(kMessageCapacity - 1);
    return message;
}

bool CheckResult(const ResultReporter& report, FailureCode failureCode, Result code)
{
    // Stored before the success test, so a success also replaces an earlier failure.
    report.lastResult = code;
    if (Succeeded(code))
        return true;
    report.console.WriteFailure(code);
    const std::u16string message = FailureMessage(failureCode, code);
    ShowMessageBox(message.c_str(), u"Error");
    return false;
}
