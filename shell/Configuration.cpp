#include "shell/GameConfig.h"
#include "platform/Ini.h"
#include "shell/DebugConsole.h"
#include "shell/Text.h"
#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

const char16_t* const kFile = u".\\config.ini";

bool ReadBool(const char16_t* section, const char16_t* key, int32_t fallback)
{
    return IniReadInt(section, key, fallback, kFile) != 0;
}

int32_t ReadInt(const char16_t* section, const char16_t* key, int32_t fallback)
{
    return IniReadInt(section, key, fallback, kFile);
}

std::u16string ReadText(const char16_t* section, const char16_t* key, const char16_t* fallback)
{
    char16_t buffer[32] = {};
    IniReadString(section, key, fallback, buffer, 32, kFile);
    return buffer;
}

// Beyond this a sensitivity turns the view by more than five radians per mouse count (6000 per
// second of stick): no setting anyone could play with, and within it no motion a frame can
// report drives the camera's angles to infinity.
constexpr double kSensitivityLimit = 1000.0;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The atof rule, decimal only: after leading blanks, the longest prefix of the form
// [sign] digits [. digits] [e [sign] digits] with at least one digit before the exponent;
// 0 when there is none. Unlike strtod it takes no "0x" number, "inf" or "nan": the
// sensitivity is always a finite number.
double LeadingDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && IsDigit(text[i]); ++i)
            ++digits;
    if (digits == 0)
        return 0.0;
    size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            end = j;
        }
    }
    // The prefix is a plain decimal number now, so strtod reads exactly it; an exponent too
    // large for a double comes back as an infinity that the limit below takes in.
    return std::strtod(text.substr(start, end - start).c_str(), nullptr);
}

float ReadSensitivity(const char16_t* key)
{
    const double value = LeadingDecimal(NarrowAscii(ReadText(u"controls", key, u".5")));
    return static_cast<float>(std::clamp(value, -kSensitivityLimit, kSensitivityLimit));
}

int32_t ReadKeyCode(const char16_t* key, const char16_t* fallback)
{
    int32_t code = 0;
    ParseIntegerText(ReadText(u"controls", key, fallback).c_str(), code);
    return code;
}

} // namespace

void LoadConfiguration(GameConfig& config, DebugConsole& console, std::deque<uint16_t>& processorHistory,
                       uint8_t& processorHistoryCapacity)
{
    // Debug is not known yet, so this line never shows; kept for the console's story.
    console.Write(u"Loading config files... ");

    config.fullscreen = ReadBool(u"display", u"Fullscreen", 0);
    if (config.fullscreen) {
        const WindowRect desktop = DesktopRect();
        config.windowWidth = desktop.right;
        config.windowHeight = desktop.bottom;
        config.windowX = 0;
        config.windowY = 0;
        config.borderless = false;
    } else {
        config.windowWidth = ReadInt(u"display", u"WindowWidth", 800);
        config.windowHeight = ReadInt(u"display", u"WindowHeight", 600);
        config.windowX = ReadInt(u"display", u"WindowX", 0);
        config.windowY = ReadInt(u"display", u"WindowY", 0);
        config.borderless = ReadBool(u"display", u"Borderless", 0);
    }

    // Unsigned sums: a hostile size must not be signed overflow; the rectangle wraps as on Windows.
    config.windowRect = {config.windowX, config.windowY,
                         static_cast<int32_t>(static_cast<uint32_t>(config.windowX) + static_cast<uint32_t>(config.windowWidth)),
                         static_cast<int32_t>(static_cast<uint32_t>(config.windowY) + static_cast<uint32_t>(config.windowHeight))};
    config.aspectRatio = static_cast<float>(config.windowWidth) / static_cast<float>(config.windowHeight);
    config.halfWidth = static_cast<float>(config.windowWidth * 0.5);
    config.halfHeight = static_cast<float>(config.windowHeight * 0.5);

    config.vsync = ReadBool(u"display", u"VSync", 0);
    config.tripleBuffering = ReadBool(u"display", u"TripleBuffering", 0);
    config.debug = ReadBool(u"game", u"Debug", 0);
    config.cheats = ReadBool(u"game", u"Cheats", 1);
    config.difficulty = static_cast<uint8_t>(ReadInt(u"game", u"Difficulty", 1));
    config.cameraWobble = ReadBool(u"game", u"CameraWobble", 1);

    config.mSensibility = ReadSensitivity(u"mSensibility");
    config.xSensibility = ReadSensitivity(u"xSensibility");

    config.invertMouseXAxis = ReadBool(u"controls", u"InvertMouseXAxis", 0);
    config.invertMouseYAxis = ReadBool(u"controls", u"InvertMouseYAxis", 0);
    config.invertControllerXAxis = ReadBool(u"controls", u"InvertControllerXAxis", 0);
    config.invertControllerYAxis = ReadBool(u"controls", u"InvertControllerYAxis", 0);

    config.kForward = ReadKeyCode(u"kForward", u"0x57");
    config.kBackward = ReadKeyCode(u"kBackward", u"0x53");
    config.kLeft = ReadKeyCode(u"kLeft", u"0x41");
    config.kRight = ReadKeyCode(u"kRight", u"0x44");
    config.kSprint = ReadKeyCode(u"kSprint", u"0xA0");
    config.kJump = ReadKeyCode(u"kJump", u"0x20");
    config.kAction = ReadKeyCode(u"kAction", u"0x45");

    processorHistoryCapacity = 100;
    processorHistory.insert(processorHistory.end(), 99, 0);
    while (processorHistory.size() > processorHistoryCapacity)
        processorHistory.pop_front();

    console.Write(u"done\n");
}
