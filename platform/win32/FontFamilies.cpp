#include "platform/win32/FontFamilies.h"
#include <cwctype>

namespace win32 {

namespace {

struct StandIns {
    const wchar_t* family;
    const wchar_t* const* metricCompatible;   // in order of preference, ends with nullptr
};
const wchar_t* const kArial[] = {L"Liberation Sans", L"Arimo", nullptr};
const wchar_t* const kCourier[] = {L"Courier New", L"Liberation Mono", L"Cousine", nullptr};
const StandIns kStandIns[] = {{L"Arial", kArial}, {L"Courier", kCourier}};

// Family names are matched regardless of case, as the system matches them.
bool SameFamily(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return i == a.size() && !b[i];
}

} // namespace

std::wstring InstalledFamilyFor(const std::wstring& wanted, const std::function<bool(const wchar_t*)>& installed)
{
    if (wanted.empty())
        return {};
    if (installed(wanted.c_str()))
        return wanted;
    for (const StandIns& entry : kStandIns)
        if (SameFamily(wanted, entry.family))
            for (const wchar_t* const* standIn = entry.metricCompatible; *standIn; ++standIn)
                if (installed(*standIn))
                    return *standIn;
    return {};
}

} // namespace win32
