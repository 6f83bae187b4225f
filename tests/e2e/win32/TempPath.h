#pragma once
// A file name in the system's temporary folder, as the Win32 calls under test take it.
#include "platform/win32/Win32Common.h"
#include <string>

inline std::u16string TempPath(const std::u16string& name)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return std::u16string(reinterpret_cast<const char16_t*>(folder)) + name;
}
