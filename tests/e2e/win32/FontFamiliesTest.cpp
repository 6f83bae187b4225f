// Which installed family the text renderer takes for the families the program names, on systems
// with different fonts: the family itself first, then its metric-compatible stand-ins in order,
// and nothing rather than an unrelated face.
#include "platform/win32/FontFamilies.h"
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(InstalledFamilyFor, TheFamilyItselfThenItsStandInsInOrderElseNone)
{
    const struct {
        const char* system;
        std::vector<std::wstring> fonts;
        std::wstring arial, courier;
    } cases[] = {
        {"Windows", {L"Arial", L"Courier", L"Courier New", L"Times New Roman"}, L"Arial", L"Courier"},
        {"Windows without the bitmap Courier", {L"Arial", L"Courier New"}, L"Arial", L"Courier New"},
        {"a fresh Wine prefix on Debian", {L"Liberation Sans", L"Liberation Mono", L"Liberation Serif", L"Tahoma"},
         L"Liberation Sans", L"Liberation Mono"},
        {"Chrome OS's fonts only", {L"Arimo", L"Cousine", L"Tinos"}, L"Arimo", L"Cousine"},
        {"both kinds of stand-in", {L"Arimo", L"Liberation Sans", L"Cousine", L"Liberation Mono"}, L"Liberation Sans",
         L"Liberation Mono"},
        {"the family named in other case", {L"ARIAL", L"courier"}, L"Arial", L"Courier"},
        {"only unrelated faces", {L"DejaVu Sans", L"DejaVu Sans Mono", L"Nimbus Sans", L"Tahoma"}, L"", L""},
        {"the stand-ins crossed: a sans for Courier is no stand-in", {L"Liberation Sans"}, L"Liberation Sans", L""},
        {"no fonts at all", {}, L"", L""},
    };
    for (const auto& c : cases) {
        const auto installed = [&](const wchar_t* family) {
            for (const std::wstring& font : c.fonts)
                if (_wcsicmp(font.c_str(), family) == 0)
                    return true;
            return false;
        };
        EXPECT_EQ(win32::InstalledFamilyFor(L"Arial", installed), c.arial) << c.system;
        EXPECT_EQ(win32::InstalledFamilyFor(L"Courier", installed), c.courier) << c.system;
    }
}

// A family with no stand-ins of its own is taken as it is or not at all, and nothing is asked
// about an empty name.
TEST(InstalledFamilyFor, OtherFamiliesHaveNoStandIns)
{
    const std::set<std::wstring> fonts{L"Times New Roman", L"Liberation Sans", L"Liberation Mono"};
    std::vector<std::wstring> asked;
    const auto installed = [&](const wchar_t* family) {
        asked.emplace_back(family);
        return fonts.count(family) > 0;
    };
    EXPECT_EQ(win32::InstalledFamilyFor(L"Times New Roman", installed), L"Times New Roman");
    EXPECT_EQ(win32::InstalledFamilyFor(L"Verdana", installed), L"");
    EXPECT_EQ(win32::InstalledFamilyFor(L"Arial Black", installed), L"") << "not Arial";
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"Times New Roman", L"Verdana", L"Arial Black"}));
    EXPECT_EQ(win32::InstalledFamilyFor(L"", installed), L"");
    EXPECT_EQ(asked.size(), 3u);
}

} // namespace
