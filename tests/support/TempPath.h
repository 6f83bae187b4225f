#pragma once
// A file name in the system's temporary folder that no other test process shares.
#include <filesystem>
#include <string>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

inline std::filesystem::path TempPath(const std::string& name)
{
#ifdef _WIN32
    const int process = _getpid();
#else
    const int process = getpid();
#endif
    return std::filesystem::temp_directory_path() / ("glimmerfen-" + std::to_string(process) + "-" + name);
}
