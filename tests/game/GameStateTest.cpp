// The game-state step: Escape's single quit request.
#include "tests/support/HeadlessRun.h"
#include <gtest/gtest.h>

namespace {

// Quit messages waiting in the queue (draining one more pump of the headless machine).
int PendingQuits()
{
    int quits = 0;
    PlatformMessage message;
    while (PeekNextMessage(message))
        quits += message.kind == MessageKind::Quit;
    return quits;
}

TEST(GameState, EscapeHeldForManyFramesQuitsOnce)
{
    HeadlessRun run;
    for (int frame = 5; frame < 30; ++frame)
        headless::At(frame).KeyDown(0x1B);   // auto-repeat
    EXPECT_EQ(run.Run(1000), 0);
    EXPECT_EQ(run.app->frameCounter, 7u);   // asked in frame 5, the loop ends after frame 6
    EXPECT_EQ(PendingQuits(), 0);           // frame 6 saw Escape held and asked nothing more
}

TEST(GameState, EscapePressedAndReleasedWithinAFrameDoesNotQuit)
{
    HeadlessRun run;
    headless::At(5).KeyDown(0x1B).KeyUp(0x1B);
    run.Run(20);
    EXPECT_EQ(run.app->frameCounter, 21u);   // ended by the frame limit
}

TEST(GameState, EscapeOutsideThePlayingModeAsksNothing)
{
    headless::Reset();
    GameState game;
    InputTable keys;
    keys.keyEscape.Press(0);
    GameStateStep(game, keys);   // mode 0, as before the main loop
    EXPECT_EQ(PendingQuits(), 0);
    game.mode = kModePlaying;
    GameStateStep(game, keys);
    EXPECT_EQ(PendingQuits(), 1);
}

} // namespace
