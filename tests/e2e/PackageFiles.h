#pragma once
// What the package checks read out of a package for players: its files unpacked into a folder of
// their own, their texts, the sections of a players' README, and the version the package has to
// carry.
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// A fresh folder under TMPDIR (or /tmp), nowhere near the repository, as a player's download
// folder; removed with everything in it when this goes.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The whole file, byte for byte; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// The text split at each line feed (a carriage return stays at the end of its line).
std::vector<std::string> Lines(const std::string& text);
// The names in a folder (not below it), sorted.
std::vector<std::string> Entries(const std::filesystem::path& folder);
// Whether the text holds the word with no letter, digit, '_' or '-' right before or after it
// (so "libgl1" is not found in "libgl1-mesa-dri").
bool HasWord(const std::string& text, const std::string& word);
// The lines of a section of a players' README: those after its heading (a line underlined with
// dashes) up to the next heading.
std::vector<std::string> ReadmeSection(const std::string& readme, const std::string& heading);
std::string Join(const std::vector<std::string>& lines, const std::string& separator = "\n");

// The version a package has to carry: GLIMMERFEN_VERSION, or else the project's version this
// runner was built with.
std::string PackageVersion();

} // namespace e2e
