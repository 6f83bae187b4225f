// The system message table's text for a result code, as _com_error::ErrorMessage asks for it.
// Implements platform/ResultText.h with FormatMessageW.
#include "platform/ResultText.h"
#include "platform/win32/Win32Common.h"

bool SystemResultText(Result code, std::u16string& text)
{
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&message), 0,
        nullptr);
    if (length == 0 || !message)
        return false;
    std::u16string result(reinterpret_cast<const char16_t*>(message), length);
    LocalFree(message);
    // The table's texts end in a line break that a message box does not want.
    while (!result.empty() && (result.back() == u'\n' || result.back() == u'\r'))
        result.pop_back();
    text = std::move(result);
    return true;
}
