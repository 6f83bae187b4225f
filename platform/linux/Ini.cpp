// The configuration file read with the portable INI reader, which follows the rules of
// GetPrivateProfileIntW / GetPrivateProfileStringW / StrToIntExW. Implements platform/Ini.h.
#include "platform/Ini.h"
#include "platform/Live.h"
#include "platform/linux/LinuxCommon.h"
#include "platform/portable/IniFile.h"
#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

std::optional<std::string> live::IniFileBytes(const char16_t* path)
{
    std::ifstream file(linux_backend::LocalPath(path), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::filesystem::path live::IniFileOnDisk(const char16_t* path) { return linux_backend::LocalPath(path); }

namespace {

std::optional<std::u16string> LookUp(const char16_t* section, const char16_t* key, const char16_t* path)
{
    if (!section || !key || !path)
        return std::nullopt;
    const auto bytes = live::IniFileBytes(path);
    if (!bytes)
        return std::nullopt;
    return IniFile::Parse(*bytes).Find(section, key);
}

} // namespace

int32_t live::IniReadInt(const char16_t* section, const char16_t* key, int32_t fallback, const char16_t* path)
{
    const auto value = LookUp(section, key, path);
    return value ? IniValueToInt(*value, fallback) : fallback;
}

uint32_t live::IniReadString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* buffer,
                             uint32_t capacity, const char16_t* path)
{
    return CopyIniText(LookUp(section, key, path), fallback, buffer, capacity);
}

bool ParseIntegerText(const char16_t* text, int32_t& value) { return ParseIntegerWithHex(text, value); }
