#pragma once
// An INI reader for platforms without GetPrivateProfile*W, following the rules Windows and Wine
// apply (see IniFile.cpp), so a config.ini behaves the same everywhere.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class IniFile {
public:
    // Bytes of the file: UTF-16LE with BOM, UTF-8 with or without BOM; other bytes are taken
    // one character each (an invalid UTF-8 sequence does not stop the reading).
    static IniFile Parse(std::string_view bytes);

    // The value of the first matching key of the first matching section (names compared
    // without regard to ASCII case); nullopt when either is missing.
    std::optional<std::u16string> Find(std::u16string_view section, std::u16string_view key) const;

private:
    std::u16string text_;
};

// GetPrivateProfileIntW's conversion: leading blanks, an optional sign, "0x" for hexadecimal,
// then digits up to the first other character; wraps to 32 bits. Empty value -> fallback.
int32_t IniValueToInt(const std::u16string& value, int32_t fallback);

// GetPrivateProfileStringW's copy: the value, or the fallback when the key is missing, cut to
// fit the buffer with its terminating zero; the characters copied. Nothing without a buffer.
uint32_t CopyIniText(const std::optional<std::u16string>& value, const char16_t* fallback, char16_t* buffer,
                     uint32_t capacity);

// Names compared as the profile functions compare them: equal but for ASCII case.
bool SameIniName(std::u16string_view a, std::u16string_view b);

// StrToIntExW with STIF_SUPPORT_HEX.
bool ParseIntegerWithHex(const char16_t* text, int32_t& value);
