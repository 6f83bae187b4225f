// Placeholders until the graphics stages land: each logs its texts and succeeds.
#include "graphics/GraphicsState.h"
#include "shell/App.h"

namespace {
// Nothing happens between the two writes, so the log gets one line such as "Loading fonts...
// done". The constant 0 is also what EnumerateHardware returns on success.
Result Announce(App& app, const char16_t* text)
{
    app.console.Write(text);
    app.console.Write(u"done\n");
    return 0;
}
} // namespace

Result EnumerateHardware(App& app) { return Announce(app, u"Enumerating hardware... "); }
Result InitDevice(App& app) { return Announce(app, u"Initializing D3D11... "); }
Result LoadShaders(App& app) { return Announce(app, u"Loading shaders... "); }
Result LoadFonts(App& app) { return Announce(app, u"Loading fonts... "); }
Result LoadStartingGraphics(App& app) { return Announce(app, u"Loading starting graphics... "); }
void BeginFrame(App&) {}
void PresentFrame(App&) {}
// Logs two lines, one per Announce; both results can be dropped because Announce has no failing
// path.
void ReleaseDevice(App& app)
{
    Announce(app, u"Cleaning D3D11... ");
    Announce(app, u"Releasing files... ");
}
