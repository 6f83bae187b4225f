// The configuration file read with the portable INI reader, which follows the rules of
// GetPrivateProfileIntW / GetPrivateProfileStringW / StrToIntExW. Implements platform/Ini.h.
#include "platform/Ini.h"
#include "platform/Live.h"
#include "platform/linux/LinuxCommon.h"
#include "platform/portable/IniFile.h"
#include "platform/portable/RegularFile.h"
#include <optional>

std::optional<std::string> live::IniFileBytes(const char16_t* path)
{
    // A file that cannot be read is one without settings: every key takes its default.
    std::string bytes;
    int error = 0;
    if (!ReadRegularFile(linux_backend::LocalPath(path), bytes, error))
        return std::nullopt;
    return bytes;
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
