#pragma once
// The system's own text for a result code.
#include "platform/Result.h"
#include <string>

// The system message table's text for the code (neutral language, inserts ignored), without a
// trailing line break. False when the system has no text for it.
bool SystemResultText(Result code, std::u16string& text);
