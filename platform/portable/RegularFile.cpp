// See RegularFile.h. The type is checked before the open, so a device is never opened (some act
// on being opened), and again on what the open gave, since the name may change in between.
#include "platform/portable/RegularFile.h"
#include <cerrno>
#ifdef _WIN32
#include <filesystem>
#include <fstream>
#include <sstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

int NotRegularError(bool directory) { return directory ? EISDIR : EINVAL; }

} // namespace

#ifdef _WIN32

// Windows has no FIFO in its file system; a directory is the one thing to refuse.
bool ReadRegularFile(const std::string& path, std::string& bytes, int& error)
{
    std::error_code failure;
    const auto status = std::filesystem::status(path, failure);
    if (failure || !std::filesystem::exists(status)) {
        error = ENOENT;
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = NotRegularError(std::filesystem::is_directory(status));
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = EACCES;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    bytes = text.str();
    return true;
}

#else

bool ReadRegularFile(const std::string& path, std::string& bytes, int& error)
{
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        error = errno;
        return false;
    }
    if (!S_ISREG(named.st_mode)) {
        error = NotRegularError(S_ISDIR(named.st_mode));
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        error = NotRegularError(S_ISDIR(opened.st_mode));
        ::close(fd);
        return false;
    }
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            text.append(chunk, static_cast<size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    bytes = std::move(text);
    return true;
}

#endif
