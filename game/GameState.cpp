#include "game/GameState.h"
#include "platform/Window.h"
#include "input/InputTable.h"

void ToggleDebugView(GameState& game)
{
    game.debugView = !game.debugView;
}

void StepFollowedObject(GameState& game, int step)
{
    game.followedIndex = static_cast<int32_t>(static_cast<uint32_t>(game.followedIndex) + static_cast<uint32_t>(step));
}

void GameStateStep(const GameState& game, const InputTable& keys)
{
    // Only the frame in which Escape went down counts, so holding it asks to quit once.
    if (game.mode == kModePlaying && keys.keyEscape.state == ButtonState::Pressed)
        PostQuit(0);
}
