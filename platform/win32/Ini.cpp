// The configuration file through the system's INI reader and number parser.
// Implements platform/Ini.h with GetPrivateProfileIntW / GetPrivateProfileStringW / StrToIntExW.
#include "platform/Ini.h"
#include "platform/Live.h"
#include "platform/win32/Win32Common.h"
#include <filesystem>
#include <fstream>
#include <shlwapi.h>
#include <sstream>

// Reads the configuration file either as raw bytes or key by key through the system's profile
// functions, and parses integers from text.
std::optional<std::string> live::IniFileBytes(const char16_t* path)
{
    std::ifstream file(std::filesystem::path(win32::Wide(path)), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    // An empty file inserts nothing, so the result is an empty string; nullopt is kept for a file
    // that cannot be opened.
    bytes << file.rdbuf();
    return bytes.str();
}

std::filesystem::path live::IniFileOnDisk(const char16_t* path) { return std::filesystem::path(win32::Wide(path)); }

int32_t live::IniReadInt(const char16_t* section, const char16_t* key, int32_t fallback, const char16_t* path)
{
    return static_cast<int32_t>(
        GetPrivateProfileIntW(win32::Wide(section), win32::Wide(key), fallback, win32::Wide(path)));
}

uint32_t live::IniReadString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* buffer,
                             uint32_t capacity, const char16_t* path)
{
    // Capacity counts characters including the terminator, the returned length does not.
    return GetPrivateProfileStringW(win32::Wide(section), win32::Wide(key), win32::Wide(fallback),
                                    win32::Wide(buffer), capacity, win32::Wide(path));
}

bool ParseIntegerText(const char16_t* text, int32_t& value)
{
    int parsed = 0;
    // Hexadecimal needs its prefix: "0x1F" gives 31. On failure value stays unchanged.
    if (!StrToIntExW(win32::Wide(text), STIF_SUPPORT_HEX, &parsed))
        return false;
    value = parsed;
    return true;
}
