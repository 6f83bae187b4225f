// The reader of the files the program takes settings and sources from: regular files only, and
// nothing that can make it wait.
#include "platform/portable/RegularFile.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempPath.h"
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(RegularFile, ReadsARegularFileWholeAndRefusesEverythingElse)
{
    const auto folder = TempPath("regular-file");
    std::filesystem::create_directories(folder / "a directory");
    std::ofstream(folder / "file", std::ios::binary) << std::string("[game]\r\nDebug=1\r\n\0tail", 23);
    std::ofstream(folder / "empty", std::ios::binary);
    const struct {
        const char* name;
        int error;   // 0: read
        size_t size;
    } cases[] = {
        {"file", 0, 23},
        {"empty", 0, 0},
        {"missing", ENOENT, 0},
        {"a directory", EISDIR, 0},
#ifdef _WIN32
        {"file/below a file", ENOENT, 0},
#else
        {"file/below a file", ENOTDIR, 0},
#endif
    };
    for (const auto& c : cases) {
        std::string bytes = "untouched";
        int error = 0;
        const bool read = ReadRegularFile((folder / c.name).string(), bytes, error);
        EXPECT_EQ(read, c.error == 0) << c.name;
        if (read) {
            EXPECT_EQ(bytes.size(), c.size) << c.name;
        } else {
            EXPECT_EQ(error, c.error) << c.name;
            EXPECT_EQ(bytes, "untouched") << c.name;
        }
    }
    std::filesystem::remove_all(folder);
}

#ifndef _WIN32
TEST(RegularFile, AFifoIsRefusedWithoutWaitingForAWriter)
{
    const auto fifo = TempPath("regular-file.fifo");
    ASSERT_TRUE(MakeFifo(fifo));
    bool read = true;
    int error = 0;
    EXPECT_FALSE(WaitedOnFifo(fifo, [&] {
        std::string bytes;
        read = ReadRegularFile(fifo.string(), bytes, error);
    }));
    EXPECT_FALSE(read);
    EXPECT_EQ(error, EINVAL);
    // A device is refused the same way, and never opened.
    std::string bytes;
    EXPECT_FALSE(ReadRegularFile("/dev/zero", bytes, error));
    EXPECT_EQ(error, EINVAL);
    std::filesystem::remove(fifo);
}
#endif

} // namespace
