// INI contract (platform/Ini.h) on the headless machine: .\config.ini lives in memory.
#include "platform/Ini.h"
#include "platform/Live.h"
#include "platform/headless/HeadlessState.h"
#include "platform/portable/IniFile.h"
#include <algorithm>

using headless::detail::state;

namespace headless {
void SetConfigFile(std::string bytes, std::filesystem::path onDisk)
{
    state().configFile = std::move(bytes);
    state().configFileOnDisk = std::move(onDisk);
}
void RemoveConfigFile() { state().configFile.reset(); }
} // namespace headless

namespace {
// The path is compared character by character, so another spelling or letter case of the same file
// counts as missing. It must not be null.
std::optional<std::u16string> LookUp(const char16_t* section, const char16_t* key, const char16_t* path)
{
    // Only the program's own file exists on this machine.
    if (!state().configFile || std::u16string_view(path) != u".\\config.ini")
        return std::nullopt;
    // The bytes are parsed afresh on each lookup, so a SetConfigFile between two reads takes
    // effect at once.
    return IniFile::Parse(*state().configFile).Find(section, key);
}
} // namespace

int32_t live::IniReadInt(const char16_t* section, const char16_t* key, int32_t fallback, const char16_t* path)
{
    const auto value = LookUp(section, key, path);
    return value ? IniValueToInt(*value, fallback) : fallback;
}

uint32_t live::IniReadString(const char16_t* section, const char16_t* key, const char16_t* fallback,
                             char16_t* buffer, uint32_t capacity, const char16_t* path)
{
    return CopyIniText(LookUp(section, key, path), fallback, buffer, capacity);
}

std::optional<std::string> live::IniFileBytes(const char16_t* path)
{
    if (std::u16string_view(path) != u".\\config.ini")
        return std::nullopt;
    // These are the raw, unparsed bytes, or nullopt when no file has been set.
    return state().configFile;
}

std::filesystem::path live::IniFileOnDisk(const char16_t* path)
{
    if (std::u16string_view(path) != u".\\config.ini")
        return {};
    return state().configFileOnDisk;
}

bool ParseIntegerText(const char16_t* text, int32_t& value) { return ParseIntegerWithHex(text, value); }
