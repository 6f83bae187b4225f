#pragma once
// Which installed family draws a family the program asks for by name.
#include <functional>
#include <string>

namespace win32 {

// The family itself when it is installed. Otherwise the first installed stand-in drawn to the
// same metrics, so that every text keeps its width and line height: Liberation Sans or Arimo for
// "Arial"; Courier New, Liberation Mono or Cousine for "Courier". A Linux system that runs the
// program under Wine often has the stand-ins but neither original. Empty when none is installed.
std::wstring InstalledFamilyFor(const std::wstring& wanted, const std::function<bool(const wchar_t*)>& installed);

} // namespace win32
