#include "shell/ErrorReport.h"
#include "platform/ResultText.h"
#include "platform/Window.h"
#include "shell/App.h"
#include "shell/Text.h"
#include <cstdio>

namespace {

struct FailureEntry {
    uint32_t code;
    const char16_t* text;
};

const FailureEntry kFailures[] = {
    {0, u"Hardware enumeration failed! Program will now terminate."},
    {1, u"DirectX11 initialization failed! Program will now terminate."},
    {2, u"HID objects registration failed! Program will now terminate."},
    {3, u"Shaders initialization failed! Program will now terminate."},
    {4, u"Fonts initialization failed! Program will now terminate."},
    {5, u"Graphics initialization failed! Program will now terminate."},
    {6, u"Physics initialization failed! Program will now terminate."},
    {16, u"Unable to create DirectX graphics interface factory.\nError code: %s (0x%X)"},
    {17, u"Unable to enumerate graphic adapter.\nError code: %s (0x%X)"},
    {18, u"Unable to enumerate output device.\nError code: %s (0x%X)"},
    {19, u"Unable to enumerate output modes count.\nError code: %s (0x%X)"},
    {20, u"Unable to fill output modes list.\nError code: %s (0x%X)"},
    {21, u"Unable to get GPU description.\nError code: %s (0x%X)"},
    {22, u"Unable to get memory info.\nError code: %s (0x%X)"},
    {32, u"Unable to create swapchain.\nError code: %s (0x%X)"},
    {33, u"Unable to create surface buffer.\nError code: %s (0x%X)"},
    {34, u"Unable to create render target.\nError code: %s (0x%X)"},
    {35, u"Unable to create depth stencil texture.\nError code: %s (0x%X)"},
    {36, u"Unable to create depth stencil state.\nError code: %s (0x%X)"},
    {37, u"Unable to create depth stencil view.\nError code: %s (0x%X)"},
    {38, u"Unable to create rasterizer state.\nError code: %s (0x%X)"},
    {39, u"Unable to create alpha blending state.\nError code: %s (0x%X)"},
    {48, u"Unable to compile shader from file.\nError code: %s (0x%X)"},
    {49, u"Unable to create shader.\nError code: %s (0x%X)"},
    {50, u"Unable to create input layout from shader.\nError code: %s (0x%X)"},
    {64, u"Unable to create font wrapper factory.\nError code: %s (0x%X)"},
    {65, u"Unable to create font wrapper.\nError code: %s (0x%X)"},
    {80, u"Unable to create vertex buffer.\nError code: %s (0x%X)"},
    {81, u"Unable to create constant buffer.\nError code: %s (0x%X)"},
    {82, u"Unable to create index buffer.\nError code: %s (0x%X)"},
};

const char16_t* FailureFormat(uint32_t failureCode)
{
    for (const FailureEntry& entry : kFailures)
        if (entry.code == failureCode)
            return entry.text;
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
    if ((bits >> 16) == 0x8004u && (bits & 0xFFFFu) > 0x0200u)
        return FormatText(64, "IDispatch error #%d", static_cast<int>((bits & 0xFFFFu) - 0x200u));
    return FormatText(64, "Unknown error 0x%0lX", static_cast<unsigned long>(bits));
}

std::u16string FailureMessage(uint32_t failureCode, Result code)
{
    // Only two placeholders exist in the table: %s for the text and %X inside "0x%X".
    std::u16string message;
    for (const char16_t* p = FailureFormat(failureCode); *p; ++p) {
        if (p[0] == u'%' && p[1] == u's') {
            message += ResultCodeText(code);
            ++p;
        } else if (p[0] == u'%' && p[1] == u'X') {
            message += FormatText(16, "%X", static_cast<unsigned>(code));
            ++p;
        } else {
            message.push_back(*p);
        }
    }
    if (message.size() > kMessageCapacity - 1)
        message.resize(kMessageCapacity - 1);
    return message;
}

bool CheckResult(App& app, uint32_t failureCode, Result code)
{
    app.lastResult = code;
    if (Succeeded(code))
        return true;
    app.console.WriteFailure(code);
    const std::u16string message = FailureMessage(failureCode, code);
    ShowMessageBox(message.c_str(), u"Error");
    return false;
}
