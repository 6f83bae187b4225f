// Console contract (platform/Console.h) on the headless machine: the text is captured for tests.
#include "platform/Console.h"
#include "platform/headless/HeadlessState.h"

using headless::detail::state;

namespace headless {
std::u16string ConsoleText() { return state().console; }
bool ConsoleOpened() { return state().consoleOpened; }
} // namespace headless

void OpenConsoleWindow(int, int) { state().consoleOpened = true; }

Result WriteConsoleText(const char16_t* text, size_t length)
{
    if (auto failure = headless::TakeFailure("WriteConsoleText"))
        return *failure;
    if (state().consoleOpened)
        state().console.append(text, length);
    return 0;
}
