/*
 * Converts between narrow and UTF-16 text one unit at a time, with printf formatting built on top.
 */
#include "shell/Text.h"
#include <cstdio>
#include <vector>

// Going through unsigned char, byte 0xE9 becomes 0x00E9, not a sign-extended 0xFFE9.
std::u16string WidenAscii(const char* text)
{
    std::u16string wide;
    for (; *text; ++text)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return wide;
}

std::string NarrowAscii(const std::u16string& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t c : text)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return narrow;
}

std::u16string FormatText(size_t capacity, const char* format, ...)
{
    // A zero capacity still gets one char for the terminator.
    std::vector<char> buffer(capacity > 0 ? capacity : 1);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    return WidenAscii(buffer.data());
}
