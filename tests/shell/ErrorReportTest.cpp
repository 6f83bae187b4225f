#include "platform/headless/Headless.h"
#include "shell/ErrorReport.h"
#include <gtest/gtest.h>

namespace {

// A number the failure table does not list.
constexpr FailureCode kUnlisted = static_cast<FailureCode>(9);

class ErrorReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless::Reset();
        headless::SetConfigFile("[game]\nDebug=1\n");
        console.enabled = true;
        console.Open();
    }
    ResultReporter Reporter() { return {console, lastResult}; }
    DebugConsole console;
    Result lastResult = 0;
};

TEST_F(ErrorReport, SuccessCodesAreStoredAndShowNothing)
{
    for (Result code : {0, 1, 0x7FFFFFFF}) {
        EXPECT_TRUE(CheckResult(Reporter(), FailureCode::CreateSwapChain, code));
        EXPECT_EQ(lastResult, code);
    }
    EXPECT_TRUE(headless::MessageBoxes().empty());
    EXPECT_EQ(headless::ConsoleText(), u"");
}

TEST_F(ErrorReport, FailureLogsThenShowsTheFormattedBox)
{
    const Result code = static_cast<Result>(0x887A0001u);   // no system text on this machine
    EXPECT_FALSE(CheckResult(Reporter(), FailureCode::CreateSwapChain, code));
    EXPECT_EQ(lastResult, code);
    EXPECT_EQ(headless::ConsoleText(), u"ERROR: -2005270527\n");
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, u"Error");
    EXPECT_EQ(headless::MessageBoxes()[0].text,
              u"Unable to create swapchain.\nError code: Unknown error 0x887A0001 (0x887A0001)");
}

TEST_F(ErrorReport, MessageTexts)
{
    const struct {
        FailureCode failureCode;
        Result code;
        const char16_t* text;
    } cases[] = {
        {FailureCode::InputStage, -1, u"HID objects registration failed! Program will now terminate."},
        {FailureCode::HardwareStage, -5, u"Hardware enumeration failed! Program will now terminate."},
        {FailureCode::PhysicsStage, -5, u"Physics initialization failed! Program will now terminate."},
        {static_cast<FailureCode>(9), -5, u""},
        {static_cast<FailureCode>(7), -5, u""},
        {FailureCode::CompileShader, static_cast<Result>(0x80070002u),
         u"Unable to compile shader from file.\nError code: The system cannot find the file specified. (0x80070002)"},
        {FailureCode::CreateIndexBuffer, static_cast<Result>(0x80040201u),
         u"Unable to create index buffer.\nError code: IDispatch error #1 (0x80040201)"},
        {FailureCode::CreateFont, static_cast<Result>(0x80040200u),
         u"Unable to create font wrapper.\nError code: Unknown error 0x80040200 (0x80040200)"},
        {FailureCode::ReadMemoryStatus, -1, u"Unable to get memory info.\nError code: Unknown error 0xFFFFFFFF (0xFFFFFFFF)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.failureCode));
        EXPECT_EQ(FailureMessage(c.failureCode, c.code), c.text);
    }
}

TEST_F(ErrorReport, FailureLineOfMinusOne)
{
    EXPECT_FALSE(CheckResult(Reporter(), kUnlisted, -1));
    EXPECT_EQ(headless::ConsoleText(), u"ERROR: -1\n");
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, u"");   // unknown failure code: empty box, still shown
}

} // namespace
