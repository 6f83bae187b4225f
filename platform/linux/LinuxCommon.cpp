// Text helpers the Linux backend's files share. Implements the text half of
// platform/linux/LinuxCommon.h (the SDL half is in Window.cpp).
#include "platform/linux/LinuxCommon.h"
#include "platform/linux/Backend.h"

namespace linux_backend {

// Constructed with the other statics, before main: the clock starts with the process.
BackendState state;

std::string Utf8(const char16_t* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;   // a lone surrogate has no UTF-8 form
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Utf8(const char16_t* text)
{
    if (!text)
        return {};
    size_t length = 0;
    while (text[length])
        ++length;
    return Utf8(text, length);
}

std::string LocalPath(const char16_t* windowsPath)
{
    std::string path = Utf8(windowsPath);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

} // namespace linux_backend
