#include "shell/DebugConsole.h"
#include "platform/Console.h"
#include "shell/Text.h"
#include <string>

void DebugConsole::Open()
{
    // Far to the right of a common desktop, so it does not cover the game window.
    OpenConsoleWindow(1950, 500);
}

Result DebugConsole::Write(std::u16string_view text)
{
    if (!enabled)
        return 0;
    return WriteConsoleText(text.data(), text.size());
}

void DebugConsole::WriteNumber(long long value)
{
    Write(FormatText(32, "%lld", value));
}

void DebugConsole::WriteFailure(Result code)
{
    Write(u"ERROR: ");
    WriteNumber(code);
    Write(u"\n");
}

void DebugConsole::UpdateStatusLine(double lastFrameTime, float totalX, float totalY)
{
    statusAccumulator = static_cast<float>(static_cast<double>(statusAccumulator) + lastFrameTime);
    if (statusAccumulator < 0.05f)
        return;
    static const std::u16string blank = u"\r" + std::u16string(60, u' ') + u"\r";
    Write(blank);
    Write(FormatText(64, "%f", static_cast<double>(totalX)));
    Write(u" (X) ");
    Write(FormatText(64, "%f", static_cast<double>(totalY)));
    Write(u" (Y)");
    statusAccumulator = 0.0f;
}
