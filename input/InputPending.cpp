// Placeholders until the input records land.
#include "input/InputState.h"
#include "shell/App.h"

Result RegisterInput(App& app)
{
    app.console.Write(u"Initializing RID objects... ");
    app.console.Write(u"done\n");
    return 0;
}
Result HandleRawInputMessage(App&, const PlatformMessage&) { return 0; }
void CloseInputFrame(InputState&) {}
