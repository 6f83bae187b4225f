#include "platform/headless/Headless.h"
#include "platform/headless/RecordedCalls.h"
#include "tests/support/HeadlessRun.h"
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
    LoadConfiguration(config, console, cpu.history, cpu.capacity);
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
        {"1.5e0", 1.5f}, {"", 0.0f}, {"abc", 0.0f}, {".25", 0.25f}, {"2.5abc", 2.5f}, {"  -3", -3.0f},
        {"+2", 2.0f}, {"\t7", 7.0f}, {"1.e2", 100.0f}, {"1e", 1.0f}, {"1e+", 1.0f}, {"2E-1x", 0.2f}, {".e1", 0.0f},
        // Decimal only: the "0" before the x is the number.
        {"0x10", 0.0f}, {"0x1p3", 0.0f}, {"0X1A", 0.0f},
        // Neither words nor out-of-range exponents give anything but a finite number.
        {"nan", 0.0f}, {"-nan", 0.0f}, {"inf", 0.0f}, {"-infinity", 0.0f}, {"1e-400", 0.0f},
        {"1e400", 1000.0f}, {"-1e400", -1000.0f}, {"3e38", 1000.0f}, {"1000.5", 1000.0f}, {"999", 999.0f},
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
    LoadConfiguration(c, console, cpu.history, cpu.capacity);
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

TEST(Configuration, NoValuePutsANonFiniteNumberIntoTheGame)
{
    const char* files[] = {
        "[controls]\nmSensibility=nan\nxSensibility=inf\n",
        "[controls]\nmSensibility=1e400\nxSensibility=-1e400\n",
        "[controls]\nmSensibility=3e38\nxSensibility=3e38\nInvertMouseXAxis=1\n",
        "[display]\nWindowWidth=0\nWindowHeight=0\n",
        "[display]\nWindowHeight=0\n",
        "[display]\nWindowWidth=0\n",
        "[display]\nWindowWidth=-640\nWindowHeight=2147483647\n",
    };
    const auto finite = [](const Mat4& m) {
        for (const auto& row : m.m)
            for (float v : row)
                if (!std::isfinite(v))
                    return false;
        return true;
    };
    const auto finiteVec = [](const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    ControllerState stick;
    stick.thumbRX = 32767;
    stick.thumbRY = -32768;
    stick.thumbLY = 32767;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        HeadlessRun run;
        run.Config(file);
        // Large mouse motion and a stick held over, both turning the camera, and the player walking.
        for (int frame = 10; frame < 24; ++frame)
            headless::At(frame).Mouse(0, 30000, -30000).KeyDown(0x57);
        headless::At(10).Controller(0, stick).ControllerReport();
        run.Run(24);
        const App& app = *run.app;
        const CameraRig& cam = app.simulation.camera;
        EXPECT_TRUE(std::isfinite(cam.yaw) && std::isfinite(cam.pitch) && std::isfinite(cam.distance));
        EXPECT_TRUE(std::isfinite(cam.moveYaw));
        EXPECT_TRUE(finiteVec(cam.eye.current) && finiteVec(cam.eye.target));
        EXPECT_TRUE(finiteVec(cam.focus.current) && finiteVec(cam.focus.target));
        EXPECT_TRUE(finite(app.simulation.playerObject->worldMatrix()));
        const btVector3 v = app.simulation.playerObject->body->getLinearVelocity();
        EXPECT_TRUE(std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()));
        const GraphicsState& g = app.graphics;
        EXPECT_TRUE(finite(g.viewMatrix) && finite(g.sceneProjection) && finite(g.overlayProjection) &&
                    finite(g.overlayView));
        size_t nonFinite = 0;
        for (const headless::DrawRecord& d : headless::Draws())
            for (const headless::Matrix& m : {d.world(), d.view(), d.projection()})
                for (const auto& row : m)
                    for (float x : row)
                        nonFinite += !std::isfinite(x);
        EXPECT_EQ(nonFinite, 0u) << "matrix entries over " << headless::Draws().size() << " draws";
    }
}

TEST(Configuration, PrefillsTheProcessorHistory)
{
    headless::Reset();
    GameConfig c;
    DebugConsole console;
    CpuUsageSampler cpu;
    cpu.history.assign(150, 7);   // more than the capacity: the oldest go
    LoadConfiguration(c, console, cpu.history, cpu.capacity);
    EXPECT_EQ(cpu.capacity, 100);
    ASSERT_EQ(cpu.history.size(), 100u);
    EXPECT_EQ(cpu.history.front(), 7);   // 249 samples trimmed to the newest 100
    EXPECT_EQ(cpu.history.back(), 0);
}

} // namespace
