// The debug console: AllocConsole, the standard streams attached to it, WriteConsoleW.
// Implements platform/Console.h.
#include "platform/Console.h"
#include "platform/win32/Win32Common.h"
#include <cstdio>
#include <iostream>

void OpenConsoleWindow(int x, int y)
{
    AllocConsole();
    // The C and C++ streams follow the console too, unbuffered, though the program itself
    // writes only through WriteConsoleText.
    FILE* stream = nullptr;
    freopen_s(&stream, "CONOUT$", "w", stdout);
    freopen_s(&stream, "CONOUT$", "w", stderr);
    freopen_s(&stream, "CONIN$", "r", stdin);
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
    std::ios::sync_with_stdio(true);
    SetWindowPos(GetConsoleWindow(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

Result WriteConsoleText(const char16_t* text, size_t length)
{
    DWORD written = 0;
    if (!WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), win32::Wide(text), static_cast<DWORD>(length), &written,
                       nullptr))
        return ResultFromSystemError(GetLastError());
    return 0;
}
