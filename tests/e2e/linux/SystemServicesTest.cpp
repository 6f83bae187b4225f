// The Linux backend's system services: /proc figures in Windows units, result-code texts, the
// configuration file and the terminal as the console.
#include "platform/Console.h"
#include "platform/Ini.h"
#include "platform/ResultText.h"
#include "platform/System.h"
#include "tests/support/Fifo.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// Burns processor time instead of sleeping, because the caller compares times charged to this
// process and a sleep would barely move them. The clock is read once per 10000 additions, so the
// wait may run over by one such round.
void Spin(int milliseconds)
{
    const int64_t end = ElapsedClockMs() + milliseconds;
    // Accesses to a volatile must be carried out, so the additions can't be dropped as having no
    // effect.
    volatile double sink = 0;
    while (ElapsedClockMs() < end)
        for (int i = 0; i < 10000; ++i)
            sink = sink + i;
}

TEST(SystemFigures, ProcessorTimesGrowInHundredNanosecondUnits)
{
    uint64_t idle0 = 0, kernel0 = 0, user0 = 0, processKernel0 = 0, processUser0 = 0;
    ASSERT_TRUE(ReadSystemTimes(idle0, kernel0, user0));
    ASSERT_TRUE(ReadProcessTimes(processKernel0, processUser0));
    const int64_t start = ElapsedClockMs();
    Spin(300);
    // Measured rather than taken as 300, since the spin can overrun or lose the processor; the
    // bounds below scale with it.
    const int64_t elapsed = ElapsedClockMs() - start;
    uint64_t idle1 = 0, kernel1 = 0, user1 = 0, processKernel1 = 0, processUser1 = 0;
    ASSERT_TRUE(ReadSystemTimes(idle1, kernel1, user1));
    ASSERT_TRUE(ReadProcessTimes(processKernel1, processUser1));
    EXPECT_GE(kernel1, idle1) << "the kernel time includes the idle time";
    EXPECT_GT(user1 + kernel1, user0 + kernel0);
    // In 100-ns units the spin's processor time lies between a small share of the interval (other
    // work may have had the processors) and the interval on both processors: a unit off by a
    // factor of 100 falls outside.
    const uint64_t spent = (processUser1 + processKernel1) - (processUser0 + processKernel0);
    // For 300 ms elapsed the interval is 3,000,000 units; the bounds are then 60,000 (6 ms) and
    // 7,000,000 (700 ms).
    EXPECT_GT(spent, static_cast<uint64_t>(elapsed) * 10000 / 50) << elapsed << " ms elapsed";
    EXPECT_LT(spent, static_cast<uint64_t>(elapsed + 50) * 10000 * 2) << elapsed << " ms elapsed";
}

TEST(SystemFigures, WorkingSetGrowsWithTouchedMemoryAndPhysicalMemoryIsTheMachines)
{
    uint32_t before = 0, after = 0;
    ASSERT_TRUE(ReadWorkingSetSize(before));
    std::vector<char> block(64u << 20);
    // One write per 4096 bytes touches each page of that size, 16384 writes for the 64 MiB.
    for (size_t i = 0; i < block.size(); i += 4096)
        block[i] = 1;
    ASSERT_TRUE(ReadWorkingSetSize(after));
    // Asking for 48 of the 64 MiB leaves room for other pages given back between the two readings.
    EXPECT_GT(after, before + (48u << 20)) << before << " -> " << after;
    uint64_t total = 0;
    ASSERT_EQ(ReadTotalPhysicalMemory(total), 0);
    const double machine = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
    EXPECT_NEAR(static_cast<double>(total), machine, machine * 0.01);
}

TEST(SystemFigures, ClocksCountMilliseconds)
{
    const int64_t clock0 = ElapsedClockMs();
    const uint64_t tick0 = TickCountMs();
    usleep(120000);
    // Ten milliseconds of slack below the 120 ms sleep; there is no upper limit because a busy
    // machine may wake the test late.
    EXPECT_GE(ElapsedClockMs() - clock0, 110);
    EXPECT_GE(TickCountMs() - tick0, 110u);
    EXPECT_LE(TickCountMs(), 0xFFFFFFFFu) << "cut to 32 bits like GetTickCount";
}

TEST(ResultTexts, SystemErrorsHaveLinuxTextsAndUnknownCodesNone)
{
    // The 0x8007 codes carry a Win32 error number in the low 16 bits, 0x0057 being 87. The last
    // row has that prefix with a number that must get no text, so the prefix alone is not enough.
    const struct {
        uint32_t code;
        const char16_t* text;   // null: no text
    } cases[] = {
        {0x80070002u, u"No such file or directory"},   // the missing shader file
        {0x80070005u, u"Permission denied"},
        {0x80070057u, u"Invalid argument"},
        {0x80004005u, u"Unspecified error"},
        {0x88985002u, u"No font of the requested family is installed."},
        {0x8004ABCDu, nullptr},
        {0x8007FFF0u, nullptr},
    };
    for (const auto& c : cases) {
        // Differs from each expected text, so a call that reports success without writing fails
        // the comparison.
        std::u16string text = u"untouched";
        EXPECT_EQ(SystemResultText(static_cast<Result>(c.code), text), c.text != nullptr) << std::hex << c.code;
        if (c.text) {
            EXPECT_TRUE(text == c.text) << std::hex << c.code;
        }
    }
}

class IniPath : public ::testing::Test {
protected:
    // Taken at construction, before SetUp changes the working folder, so TearDown can go back.
    std::filesystem::path previous = std::filesystem::current_path();
    // The process id keeps test programs running at the same time out of each other's folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("glimmerfen-ini-" + std::to_string(getpid()));
    void SetUp() override
    {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    void TearDown() override
    {
        // Leave the folder before deleting it, or the process would stay in a removed directory.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
};

TEST_F(IniPath, TheProgramsPathNamesTheFileInTheWorkingFolder)
{
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // first read. Its values differ from the fallbacks passed below.
    std::ofstream("config.ini") << "[display]\r\nWindowWidth=1024\r\n[controls]\r\nkSprint=0xA1\r\n";
    EXPECT_EQ(IniReadInt(u"display", u"WindowWidth", 800, u".\\config.ini"), 1024);
    EXPECT_EQ(IniReadInt(u"DISPLAY", u"windowwidth", 800, u".\\config.ini"), 1024);
    EXPECT_EQ(IniReadInt(u"display", u"WindowHeight", 600, u".\\config.ini"), 600);
    char16_t buffer[8] = {};
    // The count leaves out the terminator: "0xA1" gives 4.
    EXPECT_EQ(IniReadString(u"controls", u"kSprint", u"0xA0", buffer, 8, u".\\config.ini"), 4u);
    EXPECT_TRUE(std::u16string(buffer) == u"0xA1");
    int32_t value = 0;
    EXPECT_TRUE(ParseIntegerText(buffer, value));
    EXPECT_EQ(value, 0xA1);
    // The same key gave 1024 above, so an answer remembered from the deleted file would show.
    std::filesystem::remove("config.ini");
    EXPECT_EQ(IniReadInt(u"display", u"WindowWidth", 800, u".\\config.ini"), 800) << "no file: the fallback";
}

TEST_F(IniPath, AFifoNamedConfigIniReadsAsNoFileWithoutWaiting)
{
    ASSERT_TRUE(MakeFifo("config.ini"));
    int32_t width = 0;
    EXPECT_FALSE(WaitedOnFifo("config.ini", [&] { width = IniReadInt(u"display", u"WindowWidth", 800, u".\\config.ini"); }));
    EXPECT_EQ(width, 800);
}

TEST(Console, WritesUtf8ToStandardOutput)
{
    // Empties stdio's buffer first; otherwise earlier test output would land in the temporary
    // file.
    std::fflush(stdout);
    char path[] = "/tmp/glimmerfen-console-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    const int saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    // The lone carriage return must pass through unchanged; U+00C4 becomes two bytes and U+20AC
    // three.
    const std::u16string text = u"Loading shaders... done\r\u00C4\u20AC\n";
    const Result result = WriteConsoleText(text.data(), text.size());
    // Standard output is restored before any expectation can print. Text still held in a buffer at
    // this point would miss the file.
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(file);
    std::ifstream written(path, std::ios::binary);
    std::stringstream bytes;
    bytes << written.rdbuf();
    std::remove(path);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bytes.str(), "Loading shaders... done\r\xC3\x84\xE2\x82\xAC\n");
}

} // namespace
