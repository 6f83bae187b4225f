// The font stage: the text renderer's factory and the "Arial" and "Courier" fonts.
#include "graphics/Fonts.h"
#include "shell/DebugConsole.h"
#include "shell/ErrorReport.h"

Result LoadFonts(FontSet& fonts, gfx::Device* device, const ResultReporter& report)
{
    report.console.Write(u"Loading fonts... ");
    if (!CheckResult(report, FailureCode::CreateFontFactory, gfx::CreateFontFactory(gfx::kFontLibraryVersion, &fonts.factory)))
        return report.lastResult;
    // No text uses "Arial", yet a system without it fails start-up like one without "Courier".
    if (!CheckResult(report, FailureCode::CreateFont, gfx::CreateFontWrapper(fonts.factory, device, u"Arial", &fonts.arialFont)))
        return report.lastResult;
    if (!CheckResult(report, FailureCode::CreateFont, gfx::CreateFontWrapper(fonts.factory, device, u"Courier", &fonts.courierFont)))
        return report.lastResult;
    report.console.Write(u"done\n");
    return 0;
}

void ReleaseFonts(FontSet& fonts, DebugConsole& console)
{
    console.Write(u"Releasing files... ");
    gfx::Release(fonts.factory);
    gfx::Release(fonts.arialFont);
    gfx::Release(fonts.courierFont);
    fonts.factory = nullptr;
    fonts.arialFont = nullptr;
    fonts.courierFont = nullptr;
    console.Write(u"done\n");
}
