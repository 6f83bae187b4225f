/*
 * Runs the game headless with a scripted quit and expects exit code 0 after four counted frames.
 */
#include "platform/headless/Headless.h"
#include "shell/App.h"
#include <gtest/gtest.h>
#include <memory>
TEST(Smoke, RunsAndQuits)
{
    headless::Reset();
    headless::At(3).Quit(0);
    auto app = std::make_unique<App>();
    EXPECT_EQ(RunGame(*app, 1), 0);
    EXPECT_EQ(app->frameCounter, 4u);
}
