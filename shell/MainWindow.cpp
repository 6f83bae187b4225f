#include "shell/MainWindow.h"
#include "game/Scene.h"
#include "input/RawInput.h"
#include "platform/Window.h"
#include "shell/App.h"

void CreateGameWindow(App& app)
{
    app.console.Write(u"Creating main window handle...");
    const GameConfig& config = app.config;
    const MainWindowDesc desc{u"WindowClass", u"Glimmerfen", config.borderless,
                              config.windowX, config.windowY, config.windowWidth, config.windowHeight};
    CreateMainWindow(desc, &GameWindowProcedure, &app);
    app.console.Write(u" done\n");
}

bool GameWindowProcedure(void* context, const WindowEvent& event)
{
    App& app = *static_cast<App*>(context);
    switch (event.kind) {
    case WindowEventKind::Destroy:
        PostQuit(0);
        return false;
    case WindowEventKind::KeyDown:
        // Every key-down counts, auto-repeat included.
        switch (event.virtualKey) {
        case 0x52: ResetScene(app.simulation); break;       // R
        case 0x76: ToggleDebugView(app.game); break;        // F7
        case 0xBC: StepFollowedObject(app.game, -1); break; // comma
        case 0xBE: StepFollowedObject(app.game, +1); break; // period
        default: break;
        }
        return true;
    case WindowEventKind::FocusLost:
        // Raw input only reaches the window that has the focus: a key or button let go
        // elsewhere would otherwise stay down when the player comes back.
        ReleaseEverythingDown(app.input);
        return true;
    case WindowEventKind::DeviceChange:
        // An unplugged controller sends no report of its own, so nothing else would poll it and
        // find it gone: the player would run on with the stick it last sent.
        PollAllControllers(app.input);
        return true;
    case WindowEventKind::MenuKey:
        // The window has no menu to open, and the menu loop would run instead of the frame loop:
        // the game would stand still until the next key or click.
        return false;
    case WindowEventKind::Other:
        return true;
    }
    return true;
}
