#pragma once
// Linux's errno values as the Windows system errors for the same conditions, so a missing file
// is 0x80070002 on both systems, while the text shown is Linux's own.
#include "platform/Result.h"

namespace linux_backend {

// errno -> result code in the Win32 facility (Windows' number where the condition has one).
Result ResultFromErrno(int error);

// The errno behind a Win32-facility code, or 0 when there is none.
int ErrnoOfResult(Result code);

} // namespace linux_backend
