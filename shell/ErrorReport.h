#pragma once
// The one path for failures the user is told about: record, log, message box.
#include "platform/Result.h"
#include "shell/DebugConsole.h"
#include "shell/FailureCode.h"
#include <cstdint>
#include <string>

// Where CheckResult reports to: the shared last result and the console's failure line. The
// message box needs nothing more than the window contract.
struct ResultReporter {
    DebugConsole& console;
    Result& lastResult;
};

// The platform's text for a result code, with the two fallbacks when the system has none.
std::u16string ResultCodeText(Result code);

// The message box text for a failure code, formatted and cut to fit 512 characters.
std::u16string FailureMessage(FailureCode failureCode, Result code);

// Stores code in the last result. True for success; on failure logs the failure line, shows the
// failure code's message box and returns false.
bool CheckResult(const ResultReporter& report, FailureCode failureCode, Result code);
