#pragma once
// INI-file contract, with the semantics of GetPrivateProfileIntW / GetPrivateProfileStringW.
// IniReadInt and IniReadString are the session journal's (platform/Live.h).
// Their live:: functions and ParseIntegerText are each backend's: Windows: platform/win32/Ini.cpp
// (those calls). Linux: platform/linux/Ini.cpp (the portable reader, platform/portable/IniFile).
// Tests: platform/headless/HeadlessIni.cpp (in memory).
#include <cstdint>

// The key's value read as an integer, or fallback when the file, section or key is missing.
int32_t IniReadInt(const char16_t* section, const char16_t* key, int32_t fallback, const char16_t* path);

// Copies the key's value (or fallback) into buffer, cut to capacity - 1 characters and
// terminated; returns the number of characters copied.
uint32_t IniReadString(const char16_t* section, const char16_t* key, const char16_t* fallback,
                       char16_t* buffer, uint32_t capacity, const char16_t* path);

// StrToIntExW with STIF_SUPPORT_HEX: "0x"/"0X" selects hexadecimal, otherwise decimal.
// Returns false (value untouched) when the text does not parse.
bool ParseIntegerText(const char16_t* text, int32_t& value);
