#pragma once
// Reading a file that the program takes its settings or sources from. Only a regular file is
// read: a FIFO or a device in its place would block the reading thread (and with it the whole
// program) until something else writes, and a directory holds no bytes to read.
#include <string>

// The whole file into bytes; false with an errno value in error when the name is missing or
// unreadable (its open's errno), a directory (EISDIR) or anything else that is not a regular
// file (EINVAL). Nothing waits: the name is opened without blocking.
bool ReadRegularFile(const std::string& path, std::string& bytes, int& error);
