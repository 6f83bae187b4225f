// A recording on Windows reads config.ini through the system's profile functions; its replay
// reads the recorded text with the portable reader (platform/portable/IniFile). Both must give
// the same settings, or a replay would run with other settings than the recorded run. Here both
// read the same tricky files: quotes, duplicates, inline semicolons, blank values, a UTF-16 file.
#include "platform/Live.h"
#include "platform/portable/IniFile.h"
#include "platform/win32/Win32Common.h"
#include "tests/e2e/win32/TempPath.h"
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Shown(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

const char* const kTrickyText =
    "[display]\r\n"
    "WindowWidth=1426 ; the wide screen\r\n"
    "WindowHeight=\"900\"\r\n"
    "WindowX='-40'\r\n"
    "Quoted=\"with spaces inside\"\r\n"
    "Unbalanced=\"open\r\n"
    "Spaced=   padded value   \r\n"
    "Semicolon=a;b\r\n"
    "Note=value ; a note\r\n"
    "; a comment line\r\n"
    "; Commented=1\r\n"
    "OnlyNote=;\r\n"
    "Blank=\r\n"
    "Blanks=    \r\n"
    "NoEquals\r\n"
    "Duplicate=first\r\n"
    "Duplicate=second\r\n"
    "MiXeD=case\r\n"
    "[controls]\r\n"
    "kJump=0x20\r\n"
    "kForward=  87\r\n"
    "[DISPLAY]\r\n"
    "Late=in the second display section\r\n"
    "[journal]\r\n"
    "Record=session.journal    ; this run writes down everything it reads\r\n";

const char16_t* const kKeys[][2] = {
    {u"display", u"WindowWidth"}, {u"display", u"WindowHeight"}, {u"display", u"WindowX"},
    {u"display", u"Quoted"},      {u"display", u"Unbalanced"},   {u"display", u"Spaced"},
    {u"display", u"Semicolon"},   {u"display", u"Note"},         {u"display", u"OnlyNote"},
    {u"display", u"Blank"},       {u"display", u"Blanks"},       {u"display", u"NoEquals"},
    {u"display", u"Duplicate"},   {u"display", u"mixed"},        {u"display", u"Late"},
    {u"display", u"Missing"},     {u"controls", u"kJump"},       {u"controls", u"kForward"},
    {u"journal", u"Record"},      {u"nowhere", u"WindowWidth"},  {u"display", u"; Commented"},
};

class ProfileAgainstPortable : public ::testing::TestWithParam<const char*> {};

TEST_P(ProfileAgainstPortable, EveryKeyReadsTheSameAsTextAndAsNumber)
{
    std::string bytes = kTrickyText;
    if (std::string(GetParam()) == "UTF-16") {
        std::string wide = "\xFF\xFE";
        for (char c : bytes)
            wide += std::string{c, '\0'};
        bytes = wide;
    }
    const std::u16string path = TempPath(u"glimmerfen-profile-test.ini");
    std::ofstream(reinterpret_cast<const wchar_t*>(path.c_str()), std::ios::binary) << bytes;
    const IniFile portable = IniFile::Parse(bytes);
    for (const auto& key : kKeys) {
        // Appended rather than joined with +: GCC 12 at -O3 warns falsely (-Wrestrict) on the join.
        SCOPED_TRACE(std::string("[").append(Shown(key[0])).append("] ").append(Shown(key[1])));
        char16_t system[64] = {}, ours[64] = {};
        const uint32_t systemLength = live::IniReadString(key[0], key[1], u"(default)", system, 64, path.c_str());
        const uint32_t ourLength = CopyIniText(portable.Find(key[0], key[1]), u"(default)", ours, 64);
        EXPECT_EQ(Shown(ours), Shown(system));
        EXPECT_EQ(ourLength, systemLength);
        const auto value = portable.Find(key[0], key[1]);
        EXPECT_EQ(value ? IniValueToInt(*value, -7) : -7, live::IniReadInt(key[0], key[1], -7, path.c_str()));
    }
    DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str()));
}

INSTANTIATE_TEST_SUITE_P(Encodings, ProfileAgainstPortable, ::testing::Values("UTF-8", "UTF-16"));

} // namespace
