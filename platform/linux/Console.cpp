// The debug console: the terminal the game was started from, written in UTF-8 without
// buffering, so the status line's carriage returns rewrite it in place. Implements
// platform/Console.h.
#include "platform/Console.h"
#include "platform/linux/LinuxCommon.h"
#include <cerrno>
#include <unistd.h>

void OpenConsoleWindow(int, int)
{
    // The terminal is already there; a terminal window is not the program's to move.
}

Result WriteConsoleText(const char16_t* text, size_t length)
{
    const std::string bytes = linux_backend::Utf8(text, length);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return ResultFromSystemError(static_cast<uint32_t>(written < 0 ? errno : EIO));
        done += static_cast<size_t>(written);
    }
    return 0;
}
