#pragma once
// Small helpers for the program's UTF-16 texts. Every number the program prints is ASCII.
#include <cstdarg>
#include <cstddef>
#include <string>

std::u16string WidenAscii(const char* text);
std::string NarrowAscii(const std::u16string& text);   // non-ASCII code units become '?'

// printf-style formatting into a UTF-16 string, cut to capacity - 1 characters like a
// fixed buffer of that many characters.
std::u16string FormatText(size_t capacity, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
