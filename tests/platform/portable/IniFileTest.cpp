#include "platform/portable/IniFile.h"
#include <gtest/gtest.h>

namespace {

TEST(IniFile, FindsKeysByTheReaderRules)
{
    const IniFile file = IniFile::Parse(
        "top=1\r\n"
        "[ One ]\r\n"
        "a = x y \r\n"
        "b='quoted'\r\n"
        "c=\"half\r\n"
        "novalue\r\n"
        "; comment=1\r\n"
        "d=1=2\r\n"
        "a=second\r\n"
        "[two]\n"
        "a=two\n"
        "[one]\n"
        "e=in a duplicate section\n");
    const struct {
        const char16_t* section;
        const char16_t* key;
        std::optional<std::u16string> value;
    } cases[] = {
        {u"one", u"A", u"x y"},
        {u"one", u"b", u"quoted"},
        {u"one", u"c", u"\"half"},
        {u"one", u"novalue", std::nullopt},   // a line without '=' is no key, as to the profile functions
        {u"one", u"; comment", u"1"},
        {u"one", u"d", u"1=2"},
        {u"two", u"a", u"two"},
        {u"one", u"e", std::nullopt},      // only the first section of a name is read
        {u"one", u"top", std::nullopt},    // keys before any section belong to none
        {u"three", u"a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key)).c_str());
        EXPECT_EQ(file.Find(c.section, c.key), c.value);
    }
}

TEST(IniFile, ReadsUtf16AndUtf8)
{
    const std::string utf16("\xFF\xFE[\0s\0]\0\n\0k\0=\0\xE9\0\n\0", 18);
    EXPECT_EQ(IniFile::Parse(utf16).Find(u"s", u"k"), std::u16string(u"\u00e9"));
    EXPECT_EQ(IniFile::Parse("\xEF\xBB\xBF[s]\nk=\xC3\xA9\n").Find(u"s", u"k"), std::u16string(u"\u00e9"));
    // A stray byte is one character and does not swallow the line end.
    EXPECT_EQ(IniFile::Parse("[s]\nk=\xC3\nj=2\n").Find(u"s", u"j"), std::u16string(u"2"));
}

TEST(IniFile, IntegerConversion)
{
    const struct {
        const char16_t* text;
        int32_t expected;
    } cases[] = {
        {u"", 77},  {u"12", 12},        {u" \t12", 12},  {u"+12", 12},        {u"-12", -12},
        {u"0x1F", 31}, {u"0X1f", 31},   {u"12abc", 12},  {u"abc", 0},         {u"1.9", 1},
        {u"4294967295", -1},            {u"4294967296", 0},                   {u"- 5", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniValueToInt(c.text, 77), c.expected) << std::u16string(c.text).size();
}

TEST(IniFile, StrToIntWithHex)
{
    const struct {
        const char16_t* text;
        bool parses;
        int32_t expected;
    } cases[] = {
        {u"0x57", true, 0x57}, {u"0XA0", true, 0xA0}, {u"32", true, 32},   {u"  32", true, 32},
        {u"-1", true, -1},     {u"0x", false, 0},     {u"", false, 0},     {u"abc", false, 0},
        {u"0x1FFFF", true, 0x1FFFF}, {u"7up", true, 7},
    };
    for (const auto& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(ParseIntegerWithHex(c.text, value), c.parses);
        EXPECT_EQ(value, c.expected);
    }
}

} // namespace
