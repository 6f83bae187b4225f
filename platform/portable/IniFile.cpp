// Lexical rules (those of the Windows profile reader as far as they are known):
// - lines end at '\n'; a '\r' before it is dropped; a line whose first non-blank character is
//   '[' opens a section named up to the next ']' (blanks around the name trimmed);
// - a key line is "name=value"; blanks around the name and the value are trimmed; only the
//   first '=' splits; a line without '=' is no key (the profile functions give the default for
//   it, measured under Wine: tests/e2e/win32/ProfileReadingTest.cpp);
// - a value enclosed in matching single or double quotes loses the quotes;
// - comments are not special: "; text" is just a key nobody asks for, and "1 ; note" is a value
//   that converts to 1 as an integer;
// - keys before the first section belong to no section; duplicate sections and keys: the
//   first one wins.
#include "platform/portable/IniFile.h"
#include <algorithm>
#include <vector>

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r'; }

std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

std::u16string DecodeUtf8(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (b >= 0xF8)
            extra = 0;
        uint32_t cp = extra == 3 ? (b & 0x07u) : extra == 2 ? (b & 0x0Fu) : extra == 1 ? (b & 0x1Fu) : b;
        bool valid = extra > 0;
        for (int k = 1; valid && k <= extra; ++k) {
            if (i + k >= bytes.size()) { valid = false; break; }
            const unsigned char c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0u) != 0x80u) { valid = false; break; }
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (extra > 0 && valid) {
            i += static_cast<size_t>(extra) + 1;
        } else {
            cp = b;   // stray byte: one character, as a single-byte code page would give
            ++i;
        }
        if (cp >= 0x10000u) {
            cp -= 0x10000u;
            out.push_back(static_cast<char16_t>(0xD800u + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00u + (cp & 0x3FFu)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

} // namespace

IniFile IniFile::Parse(std::string_view bytes)
{
    IniFile file;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            file.text_.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                       (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return file;
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    file.text_ = DecodeUtf8(bytes);
    return file;
}

std::optional<std::u16string> IniFile::Find(std::u16string_view section, std::u16string_view key) const
{
    std::u16string_view rest = text_;
    bool inSection = false;
    bool sectionSeen = false;
    while (!rest.empty()) {
        const size_t end = rest.find(u'\n');
        std::u16string_view line = Trim(rest.substr(0, end));
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
        if (!line.empty() && line.front() == u'[') {
            if (inSection)
                return std::nullopt;     // the first matching section ended without the key
            const size_t close = line.find(u']');
            const std::u16string_view name = Trim(line.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
            inSection = !sectionSeen && SameIniName(name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection)
            continue;
        const size_t equals = line.find(u'=');
        if (equals == std::u16string_view::npos)
            continue;
        const std::u16string_view name = Trim(line.substr(0, equals));
        if (!SameIniName(name, key))
            continue;
        std::u16string_view value = Trim(line.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::u16string(value);
    }
    return std::nullopt;
}

namespace {

// Digits up to the first character that is not one; unsigned wrap-around like the system's.
bool ReadDigits(const char16_t*& p, uint32_t base, uint32_t& value)
{
    bool any = false;
    for (;; ++p) {
        uint32_t digit;
        const char16_t c = *p;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else break;
        if (digit >= base)
            break;
        value = value * base + digit;
        any = true;
    }
    return any;
}

} // namespace

namespace {

// An optional sign, an optional "0x" / "0X", then digits; false when no digit follows.
bool ReadSignedInteger(const char16_t* p, int32_t& value)
{
    bool negative = false;
    if (*p == u'+' || *p == u'-')
        negative = *p++ == u'-';
    uint32_t base = 10;
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
        base = 16;
        p += 2;
    }
    uint32_t magnitude = 0;
    if (!ReadDigits(p, base, magnitude))
        return false;
    value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
    return true;
}

} // namespace

int32_t IniValueToInt(const std::u16string& value, int32_t fallback)
{
    if (value.empty())
        return fallback;
    const char16_t* p = value.c_str();
    while (*p && *p <= u' ')   // the profile reader skips every control character and space
        ++p;
    int32_t result = 0;
    ReadSignedInteger(p, result);
    return result;
}

bool ParseIntegerWithHex(const char16_t* text, int32_t& value)
{
    if (!text)
        return false;
    while (*text == u' ' || (*text >= u'\t' && *text <= u'\r'))
        ++text;
    return ReadSignedInteger(text, value);
}

uint32_t CopyIniText(const std::optional<std::u16string>& value, const char16_t* fallback, char16_t* buffer,
                     uint32_t capacity)
{
    if (!buffer || capacity == 0)
        return 0;
    const std::u16string text = value ? *value : std::u16string(fallback ? fallback : u"");
    const uint32_t length = static_cast<uint32_t>(std::min<size_t>(text.size(), capacity - 1));
    text.copy(buffer, length);
    buffer[length] = 0;
    return length;
}

bool SameIniName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}
