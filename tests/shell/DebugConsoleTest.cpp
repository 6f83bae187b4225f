#include "platform/headless/Headless.h"
#include "shell/DebugConsole.h"
#include <gtest/gtest.h>

namespace {

const std::u16string kBlank = u"\r" + std::u16string(60, u' ') + u"\r";

class DebugConsoleOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless::Reset();
        console.enabled = true;
        console.Open();
    }
    DebugConsole console;
};

TEST_F(DebugConsoleOutput, StatusLineFormat)
{
    console.UpdateStatusLine(0.05, 12.0f, -3.0f);
    EXPECT_EQ(headless::ConsoleText(), kBlank + u"12.000000 (X) -3.000000 (Y)");
    EXPECT_EQ(console.statusAccumulator, 0.0f);
}

TEST_F(DebugConsoleOutput, StatusLineCadence)
{
    const struct {
        double frame;
        int frames;
        int rewrites;
    } cases[] = {{0.01, 20, 4}, {0.2, 5, 5}, {0.0, 50, 0}};
    for (const auto& c : cases) {
        headless::Reset();
        DebugConsole fresh;
        fresh.enabled = true;
        fresh.Open();
        int rewrites = 0;
        for (int i = 0; i < c.frames; ++i) {
            const size_t before = headless::ConsoleText().size();
            fresh.UpdateStatusLine(c.frame, 1.0f, 2.0f);
            rewrites += headless::ConsoleText().size() != before;
        }
        EXPECT_EQ(rewrites, c.rewrites) << "frames of " << c.frame << " s";
    }
}

TEST_F(DebugConsoleOutput, EveryFifthFrameAtTenMilliseconds)
{
    for (int frame = 1; frame <= 10; ++frame) {
        const size_t before = headless::ConsoleText().size();
        console.UpdateStatusLine(0.01, 0.0f, 0.0f);
        EXPECT_EQ(headless::ConsoleText().size() != before, frame % 5 == 0) << "frame " << frame;
    }
}

TEST_F(DebugConsoleOutput, FailureLine)
{
    console.WriteFailure(-1);
    console.WriteFailure(static_cast<Result>(0x80070005u));
    EXPECT_EQ(headless::ConsoleText(), u"ERROR: -1\nERROR: -2147024891\n");
}

TEST_F(DebugConsoleOutput, WritesAreDroppedWithDebugOff)
{
    console.enabled = false;
    EXPECT_EQ(console.Write(u"anything"), 0);
    console.WriteFailure(-1);
    console.UpdateStatusLine(1.0, 1.0f, 1.0f);
    EXPECT_EQ(headless::ConsoleText(), u"");
}

TEST_F(DebugConsoleOutput, AFailedWriteIsReportedAndTheNextOneWorks)
{
    headless::FailOperation("WriteConsoleText", static_cast<Result>(0x80070006u));
    EXPECT_EQ(console.Write(u"lost"), static_cast<Result>(0x80070006u));
    EXPECT_EQ(console.Write(u"kept"), 0);
    EXPECT_EQ(headless::ConsoleText(), u"kept");
}

} // namespace
