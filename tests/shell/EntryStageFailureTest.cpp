#include "platform/headless/Headless.h"
#include "shell/App.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(EntryStageFailure, ThirdStageEndsStartUpWithItsGeneralBox)
{
    headless::Reset();
    headless::SetConfigFile("[game]\nDebug=1\n");
    const Result accessDenied = static_cast<Result>(0x80070005u);
    headless::FailOperation("RegisterRawDevices", accessDenied);
    auto app = std::make_unique<App>();

    EXPECT_EQ(RunGame(*app, 1), 1);   // a failed start: nonzero, unlike a game the player closed

    const std::u16string text = headless::ConsoleText();
    const size_t stage = text.find(u"Initializing RID objects... ");
    ASSERT_NE(stage, std::u16string::npos);
    EXPECT_NE(text.find(u"Enumerating hardware... "), std::u16string::npos);
    EXPECT_NE(text.find(u"Initializing D3D11... "), std::u16string::npos);
    // The stage logs its own failure line, the entry the same code again; no stage runs after.
    EXPECT_EQ(text.substr(stage), u"Initializing RID objects... ERROR: -2147024891\nERROR: -2147024891\n");
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, u"HID objects registration failed! Program will now terminate.");
    EXPECT_EQ(headless::MessageBoxes()[0].caption, u"Error");
    EXPECT_EQ(app->lastResult, accessDenied);
    EXPECT_EQ(app->game.mode, 0);
    EXPECT_EQ(headless::CursorHideCount(), 0);
    EXPECT_EQ(headless::FrameIndex(), -1);   // no frame ever ran
}

} // namespace
