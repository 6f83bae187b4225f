// The font stage: the text renderer's factory and the "Arial" and "Courier" fonts.
#include "graphics/GraphicsState.h"
#include "shell/App.h"
#include "shell/ErrorReport.h"

Result LoadFonts(App& app)
{
    FontSet& fonts = app.graphics.fonts;
    app.console.Write(u"Loading fonts... ");
    if (!CheckResult(app, FailureCode::CreateFontFactory, gfx::CreateFontFactory(gfx::kFontLibraryVersion, &fonts.factory)))
        return app.lastResult;
    // No text uses "Arial", yet a system without it fails start-up like one without "Courier".
    if (!CheckResult(app, FailureCode::CreateFont, gfx::CreateFontWrapper(fonts.factory, app.graphics.device.device, u"Arial", &fonts.arialFont)))
        return app.lastResult;
    if (!CheckResult(app, FailureCode::CreateFont, gfx::CreateFontWrapper(fonts.factory, app.graphics.device.device, u"Courier", &fonts.courierFont)))
        return app.lastResult;
    app.console.Write(u"done\n");
    return 0;
}

void ReleaseFonts(App& app)
{
    FontSet& fonts = app.graphics.fonts;
    app.console.Write(u"Releasing files... ");
    gfx::Release(fonts.factory);
    gfx::Release(fonts.arialFont);
    gfx::Release(fonts.courierFont);
    fonts.factory = nullptr;
    fonts.arialFont = nullptr;
    fonts.courierFont = nullptr;
    app.console.Write(u"done\n");
}
