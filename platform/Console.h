#pragma once
// Debug console contract: a text console for the process, written in UTF-16.
// Windows: platform/win32/Console.cpp (AllocConsole). Linux: platform/linux/Console.cpp (the
// terminal the program was started from). Tests: platform/headless/HeadlessConsole.cpp (captured).
#include "platform/Result.h"
#include <cstddef>
#include <string>

// Creates the console, attaches the standard streams to it and moves its window to (x, y)
// without resizing it. Failures are not reported.
void OpenConsoleWindow(int x, int y);

// Writes the code units as they are; 0, or the last system error as a result code.
Result WriteConsoleText(const char16_t* text, size_t length);

// The line and a line break, whether or not Debug is on: the journal's lines, and a replay's
// verdict, which is its whole answer. Written once here for the program and the journal alike.
inline void SayOnConsole(const std::u16string& line)
{
    const std::u16string text = line + u"\n";
    WriteConsoleText(text.data(), text.size());
}
