// Texts for result codes: Linux's own (strerror) for system errors, and short texts for the
// COM and DXGI codes the graphics translation answers with. Implements platform/ResultText.h
// and platform/linux/SystemErrors.h.
#include "platform/ResultText.h"
#include "platform/linux/LinuxCommon.h"
#include "platform/linux/SystemErrors.h"
#include <cerrno>
#include <cstring>

namespace {

struct ErrorPair {
    int error;          // errno
    uint32_t windows;   // the Windows system error for the same condition
};

// The first pair of an errno decides its code; the first pair of a Windows number its text.
constexpr ErrorPair kErrors[] = {
    {ENOENT, 2},  {ENOTDIR, 3},  {EMFILE, 4},  {EACCES, 5},   {EPERM, 5},    {EBADF, 6},
    {ENOMEM, 8},  {ENOMEM, 14},  {EROFS, 19},  {EIO, 29},     {EAGAIN, 33},  {ENOSPC, 112},
    {EINVAL, 87}, {EPIPE, 232},  {EEXIST, 80}, {ENAMETOOLONG, 206},          {EISDIR, 267},
    {ENXIO, 1167},
};

struct CodeText {
    uint32_t code;
    const char16_t* text;
};

constexpr CodeText kCodeTexts[] = {
    {0x80004005u, u"Unspecified error"},
    {0x80004001u, u"Not implemented"},
    {0x887A0001u, u"The application made a call that is invalid."},
    {0x887A0002u, u"The object was not found."},
    {0x887A0003u, u"The buffer supplied is too small for the data."},
    {0x887A0004u, u"The requested functionality is not supported by the device or the driver."},
    {0x88985002u, u"No font of the requested family is installed."},
};

std::u16string Widen(const char* text)
{
    // strerror's texts are ASCII in the C locale the program runs in.
    std::u16string wide;
    for (; *text; ++text)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return wide;
}

} // namespace

namespace linux_backend {

Result ResultFromErrno(int error)
{
    for (const ErrorPair& pair : kErrors)
        if (pair.error == error)
            return ResultFromSystemError(pair.windows);
    return ResultFromSystemError(static_cast<uint32_t>(error));
}

int ErrnoOfResult(Result code)
{
    const uint32_t bits = static_cast<uint32_t>(code);
    if ((bits & 0xFFFF0000u) != 0x80070000u)
        return 0;
    const uint32_t number = bits & 0xFFFFu;
    for (const ErrorPair& pair : kErrors)
        if (pair.windows == number)
            return pair.error;
    return static_cast<int>(number);
}

} // namespace linux_backend

bool SystemResultText(Result code, std::u16string& text)
{
    for (const CodeText& entry : kCodeTexts) {
        if (entry.code == static_cast<uint32_t>(code)) {
            text = entry.text;
            return true;
        }
    }
    const int error = linux_backend::ErrnoOfResult(code);
    if (error <= 0)
        return false;
    // glibc answers "Unknown error N" for numbers it has no text for: that is no system text.
    const char* message = std::strerror(error);
    if (!message || std::strncmp(message, "Unknown error", 13) == 0)
        return false;
    text = Widen(message);
    return true;
}
