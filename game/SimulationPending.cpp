// Placeholders until physics and gameplay land: the stage succeeds and the steps do nothing.
#include "game/GameState.h"
#include "game/Simulation.h"
#include "shell/App.h"

Result InitPhysics(App& app)
{
    app.console.Write(u"Loading physics... ");
    app.console.Write(u"done\n");
    return 0;
}
void UpdatePlatforms(App&, double) {}
void UpdatePlayer(App&) {}
void StepPhysics(App&, float) {}
void UpdateCamera(App&, double) {}
void ResetScene(App&) {}
void EnterPlayingMode(App& app) { app.simulation.orbitMode = true; }
void GameStateStep(App&) {}
