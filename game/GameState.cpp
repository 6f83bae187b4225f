#include "game/GameState.h"

void ToggleDebugView(GameState& game)
{
    game.debugView = !game.debugView;
}

void StepFollowedObject(GameState& game, int step)
{
    game.followedIndex = static_cast<int32_t>(static_cast<uint32_t>(game.followedIndex) + static_cast<uint32_t>(step));
}
