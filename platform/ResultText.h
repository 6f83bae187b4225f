#pragma once
// The system's own text for a result code.
// Windows: platform/win32/ResultText.cpp (FormatMessageW). Linux: platform/linux/ResultText.cpp
// (strerror, and short texts for the COM and DXGI codes). Tests:
// platform/headless/HeadlessResultText.cpp.
#include "platform/Result.h"
#include <string>

// The system message table's text for the code (neutral language, inserts ignored), without a
// trailing line break. False when the system has no text for it.
bool SystemResultText(Result code, std::u16string& text);
