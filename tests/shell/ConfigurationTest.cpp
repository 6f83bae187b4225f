#include "platform/headless/Headless.h"
#include "render/CpuUsageSampler.h"
#include "shell/DebugConsole.h"
#include "shell/GameConfig.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>

namespace {

GameConfig Load(const std::optional<std::string>& file)
{
    headless::Reset();
    if (file)
        headless::SetConfigFile(*file);
    GameConfig config;
    DebugConsole console;
    CpuUsageSampler cpu;
    LoadConfiguration(config, console, cpu);
    return config;
}

void ExpectDefaults(const GameConfig& c)
{
    EXPECT_FALSE(c.fullscreen);
    EXPECT_EQ(c.windowWidth, 800);
    EXPECT_EQ(c.windowHeight, 600);
    EXPECT_EQ(c.windowX, 0);
    EXPECT_EQ(c.windowY, 0);
    EXPECT_FALSE(c.borderless);
    EXPECT_FALSE(c.vsync);
    EXPECT_FALSE(c.tripleBuffering);
    EXPECT_FALSE(c.debug);
    EXPECT_TRUE(c.cheats);
    EXPECT_EQ(c.difficulty, 1);
    EXPECT_TRUE(c.cameraWobble);
    EXPECT_FLOAT_EQ(c.mSensibility, 0.5f);
    EXPECT_FLOAT_EQ(c.xSensibility, 0.5f);
    EXPECT_FALSE(c.invertMouseXAxis || c.invertMouseYAxis || c.invertControllerXAxis || c.invertControllerYAxis);
    EXPECT_EQ(c.kForward, 0x57);
    EXPECT_EQ(c.kBackward, 0x53);
    EXPECT_EQ(c.kLeft, 0x41);
    EXPECT_EQ(c.kRight, 0x44);
    EXPECT_EQ(c.kSprint, 0xA0);
    EXPECT_EQ(c.kJump, 0x20);
    EXPECT_EQ(c.kAction, 0x45);
    EXPECT_EQ(c.windowRect.right, 800);
    EXPECT_EQ(c.windowRect.bottom, 600);
    EXPECT_FLOAT_EQ(c.aspectRatio, 800.0f / 600.0f);
    EXPECT_FLOAT_EQ(c.halfWidth, 400.0f);
    EXPECT_FLOAT_EQ(c.halfHeight, 300.0f);
}

TEST(Configuration, FilesThatGiveEveryDefault)
{
    const std::string longLine(100000, 'x');
    const std::optional<std::string> files[] = {
        std::nullopt,                                              // no file at all
        std::string(),                                             // empty file
        std::string("\x00\xff\xfe\x01garbage\x80\x81\n\x00", 12),  // binary bytes
        "[display]\n[game]\n[controls]\n",                         // sections without keys
        "WindowWidth=1024\nDebug=1\n",                             // keys outside any section
        "[elsewhere]\nWindowWidth=1024\n",                         // unknown section
        longLine + "\n[" + longLine + "]\n" + longLine + "=" + longLine + "\n",
        "[display]\nWindowWidth=\nWindowHeight=\n",                // empty values keep the default
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file ? file->substr(0, 40) : std::string("<no file>"));
        ExpectDefaults(Load(file));
    }
}

TEST(Configuration, ValuesAsTheWindowsReaderTakesThem)
{
    const GameConfig c = Load(
        "[display]\n"
        "  windowwidth = 1024  \n"        // names ignore case, blanks are trimmed
        "WindowHeight=+768\n"
        "WindowX=-5\n"
        "WindowY=0x10\n"                  // hexadecimal integers
        "Borderless=1 ; no frame\n"       // a comment is part of the value; the number still reads
        "WindowWidth=640\n"               // a duplicate key: the first one wins
        "[game]\n"
        "Difficulty=300\n"                // low 8 bits
        "CameraWobble=0\n"
        "Cheats=abc\n"                    // no digits: 0
        "Debug=7\n"                       // any non-zero is true
        "[controls]\n"
        "mSensibility=1.5e0\n"
        "xSensibility=\n"                 // empty text: 0
        "kJump=32\n"                      // decimal and hexadecimal give the same code
        "kForward=0x26\n"
        "kBackward=\"0x28\"\n"            // quotes are stripped
        "kLeft=abc\n"                     // does not parse: 0
        "kRight= 0X27\n"
        "InvertMouseYAxis=1\n");
    EXPECT_EQ(c.windowWidth, 1024);
    EXPECT_EQ(c.windowHeight, 768);
    EXPECT_EQ(c.windowX, -5);
    EXPECT_EQ(c.windowY, 16);
    EXPECT_TRUE(c.borderless);
    EXPECT_EQ(c.difficulty, 44);
    EXPECT_FALSE(c.cameraWobble);
    EXPECT_FALSE(c.cheats);
    EXPECT_TRUE(c.debug);
    EXPECT_FLOAT_EQ(c.mSensibility, 1.5f);
    EXPECT_FLOAT_EQ(c.xSensibility, 0.0f);
    EXPECT_EQ(c.kJump, 0x20);
    EXPECT_EQ(c.kForward, 0x26);
    EXPECT_EQ(c.kBackward, 0x28);
    EXPECT_EQ(c.kLeft, 0);
    EXPECT_EQ(c.kRight, 0x27);
    EXPECT_TRUE(c.invertMouseYAxis);
    EXPECT_EQ(c.windowRect.left, -5);
    EXPECT_EQ(c.windowRect.top, 16);
    EXPECT_EQ(c.windowRect.right, 1019);
    EXPECT_EQ(c.windowRect.bottom, 784);
    EXPECT_FLOAT_EQ(c.halfWidth, 512.0f);
    EXPECT_FLOAT_EQ(c.halfHeight, 384.0f);
}

TEST(Configuration, SensitivityTexts)
{
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        {"1.5e0", 1.5f}, {"", 0.0f}, {"abc", 0.0f}, {".25", 0.25f}, {"2.5abc", 2.5f}, {"  -3", -3.0f}, {"1e400", INFINITY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Load(std::string("[controls]\nmSensibility=") + c.text + "\n").mSensibility, c.expected);
    }
}

TEST(Configuration, TextsAreCutTo31Characters)
{
    // 40 characters: only the first 31 are read, so the number ends after "...1234567".
    const GameConfig c = Load("[controls]\nkAction=0000000000000000000000001234567890123456\n");
    EXPECT_EQ(c.kAction, 1234567);
}

TEST(Configuration, FullScreenTakesTheDesktopAndIgnoresSizeAndBorder)
{
    headless::Reset();
    headless::SetDesktopSize(1920, 1080);
    headless::SetConfigFile("[display]\nFullscreen=1\nWindowWidth=640\nWindowHeight=480\nWindowX=50\nWindowY=60\nBorderless=1\n");
    GameConfig c;
    DebugConsole console;
    CpuUsageSampler cpu;
    LoadConfiguration(c, console, cpu);
    EXPECT_TRUE(c.fullscreen);
    EXPECT_EQ(c.windowWidth, 1920);
    EXPECT_EQ(c.windowHeight, 1080);
    EXPECT_EQ(c.windowX, 0);
    EXPECT_EQ(c.windowY, 0);
    EXPECT_FALSE(c.borderless);
    EXPECT_FLOAT_EQ(c.aspectRatio, 1920.0f / 1080.0f);
}

TEST(Configuration, DegenerateSizesAreTakenAsTheyCome)
{
    const GameConfig zero = Load("[display]\nWindowWidth=0\nWindowHeight=0\n");
    EXPECT_TRUE(std::isnan(zero.aspectRatio));
    const GameConfig flat = Load("[display]\nWindowHeight=0\n");
    EXPECT_TRUE(std::isinf(flat.aspectRatio));
    // Extreme sizes wrap the rectangle instead of overflowing.
    const GameConfig huge = Load("[display]\nWindowX=2147483647\nWindowWidth=2147483647\n");
    EXPECT_EQ(huge.windowRect.right, -2);
}

TEST(Configuration, PrefillsTheProcessorHistory)
{
    headless::Reset();
    GameConfig c;
    DebugConsole console;
    CpuUsageSampler cpu;
    cpu.history.assign(150, 7);   // more than the capacity: the oldest go
    LoadConfiguration(c, console, cpu);
    EXPECT_EQ(cpu.capacity, 100);
    ASSERT_EQ(cpu.history.size(), 100u);
    EXPECT_EQ(cpu.history.front(), 7);   // 249 samples trimmed to the newest 100
    EXPECT_EQ(cpu.history.back(), 0);
}

} // namespace
