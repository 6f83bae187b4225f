// The Win32 backend's thin translations of INI reading, number parsing, result texts, clocks,
// system figures and controllers, against the real system calls (run under Wine).
#include "platform/Ini.h"
#include "platform/Input.h"
#include "platform/ResultText.h"
#include "platform/System.h"
#include "platform/win32/Win32Common.h"
#include "tests/e2e/win32/TempPath.h"
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

class IniFileReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = TempPath(u"glimmerfen-ini-test.ini");
        // The stream is local so that its destructor flushes and closes the file before the test
        // body reads it by path.
        std::ofstream file(reinterpret_cast<const wchar_t*>(path_.c_str()));
        // Long holds 40 digits, more than the 32-unit buffers used below, so reading it forces a
        // cut.
        file << "[display]\nWindowWidth=1426\nWindowX=-40\n"
                "[controls]\nkJump=0x20\nLong=0123456789012345678901234567890123456789\n";
    }
    void TearDown() override { DeleteFileW(reinterpret_cast<const wchar_t*>(path_.c_str())); }
    std::u16string path_;
};

TEST_F(IniFileReading, IntegersComeFromTheirSectionAndKeyElseTheDefault)
{
    struct Case { const char16_t* section; const char16_t* key; int32_t fallback; int32_t expected; };
    // Rows with a present key use a fallback unlike the stored value, such as 800 against 1426, so
    // returning the default cannot pass.
    const Case cases[] = {
        {u"display", u"WindowWidth", 800, 1426},
        {u"display", u"WindowX", 0, -40},
        {u"display", u"WindowHeight", 600, 600},    // missing key
        {u"game", u"WindowWidth", 7, 7},            // key of another section
        {u"nowhere", u"Debug", -3, -3},             // missing section
    };
    for (const Case& c : cases)
        EXPECT_EQ(IniReadInt(c.section, c.key, c.fallback, path_.c_str()), c.expected)
            << "key " << std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key));
}

TEST_F(IniFileReading, MissingFileGivesTheDefault)
{
    const std::u16string missing = TempPath(u"glimmerfen-no-such-file.ini");
    EXPECT_EQ(IniReadInt(u"display", u"WindowWidth", 800, missing.c_str()), 800);
    char16_t buffer[32] = {};
    // The default is copied into the buffer like a found value, and the result is its length
    // without the terminator: 4 for 0x20.
    EXPECT_EQ(IniReadString(u"controls", u"kJump", u"0x20", buffer, 32, missing.c_str()), 4u);
    EXPECT_EQ(std::u16string(buffer), u"0x20");
}

TEST_F(IniFileReading, TextsAreCutToTheBufferAndTerminated)
{
    char16_t buffer[32];
    // With no zeros in the buffer beforehand, the terminator has to come from the call itself.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // A 32-unit buffer takes 31 of the 40 digits plus the terminator, so the text ends with the 0
    // that opens the fourth group of ten.
    EXPECT_EQ(IniReadString(u"controls", u"Long", u"", buffer, 32, path_.c_str()), 31u);
    EXPECT_EQ(std::u16string(buffer), u"0123456789012345678901234567890");

    // The buffer still holds the 31 digits, so this shorter text reads back correctly only if it
    // is terminated after its fourth character.
    EXPECT_EQ(IniReadString(u"controls", u"kJump", u".5", buffer, 32, path_.c_str()), 4u);
    EXPECT_EQ(std::u16string(buffer), u"0x20");
    EXPECT_EQ(IniReadString(u"controls", u"mSensibility", u".5", buffer, 32, path_.c_str()), 2u);
    EXPECT_EQ(std::u16string(buffer), u".5");
}

TEST(IntegerText, HexadecimalWithPrefixOtherwiseDecimal)
{
    struct Case { const char16_t* text; bool parses; int32_t value; };
    const Case cases[] = {
        {u"0x57", true, 0x57}, {u"0X20", true, 0x20}, {u"32", true, 32}, {u"0xA0", true, 0xA0},
        {u"-5", true, -5},     {u"abc", false, 0},    {u"", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects 12345, so finding it afterwards shows that a failed parse wrote nothing.
        int32_t value = 12345;
        const std::string shown(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(ParseIntegerText(c.text, value), c.parses) << shown;
        EXPECT_EQ(value, c.parses ? c.value : 12345) << shown;
    }
}

TEST(ResultTexts, SystemTextsComeWithoutTheTrailingLineBreak)
{
    // The wording is the system's own (Windows and Wine differ); the line break must go.
    for (uint32_t code : {0x80070005u, 0x80070002u, 0x80070057u}) {
        std::u16string text;
        ASSERT_TRUE(SystemResultText(static_cast<Result>(code), text)) << std::hex << code;
        // This has to stop the test, because back() on an empty string is undefined.
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.back(), u'\n');
        EXPECT_NE(text.back(), u'\r');
    }
}

TEST(ResultTexts, CodesWithoutATextAreReportedAsSuch)
{
    std::u16string text = u"unchanged";
    EXPECT_FALSE(SystemResultText(static_cast<Result>(0xDEADBEEFu), text));
    EXPECT_EQ(text, u"unchanged");
}

TEST(Clocks, ElapsedClockCountsWallTimeNotProcessorTime)
{
    // The frame timer needs real time: a sleeping process must still see the clock move.
    const int64_t before = ElapsedClockMs();
    // Sleeping uses almost no processor time, so a processor-time clock would barely advance. The
    // bound of 150 leaves slack below 200 for coarse clock ticks.
    Sleep(200);
    const int64_t after = ElapsedClockMs();
    EXPECT_GE(after - before, 150);
    EXPECT_GE(before, 0);
}

TEST(SystemFigures, ProcessorTimesAndMemoryAreReported)
{
    uint64_t idle = 0, kernel = 0, user = 0;
    ASSERT_TRUE(ReadSystemTimes(idle, kernel, user));
    EXPECT_GE(kernel, idle) << "the system's kernel time includes its idle time";
    EXPECT_GT(kernel + user, 0u);

    uint64_t processKernel = 0, processUser = 0;
    ASSERT_TRUE(ReadProcessTimes(processKernel, processUser));
    EXPECT_LE(processKernel + processUser, kernel + user);

    uint32_t workingSet = 0;
    ASSERT_TRUE(ReadWorkingSetSize(workingSet));
    // 1u << 20 is 1048576, a floor of one mebibyte when the size is counted in bytes.
    EXPECT_GT(workingSet, 1u << 20);

    uint64_t physical = 0;
    // Success is 0 here, unlike the calls above, which return true.
    ASSERT_EQ(ReadTotalPhysicalMemory(physical), 0);
    EXPECT_GT(physical, static_cast<uint64_t>(workingSet));
}

TEST(Controllers, AbsentControllersReportNotConnected)
{
    // No game controller is attached to the test machine.
    for (uint32_t index = 0; index < 4; ++index) {
        ControllerState state;
        state.buttons = 0xFFFF;
        EXPECT_EQ(ReadControllerState(index, state), 1167u) << "controller " << index;
        EXPECT_EQ(state.buttons, 0xFFFF) << "a failed read leaves the record alone";
    }
}

} // namespace
