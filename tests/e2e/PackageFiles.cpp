#include "PackageFiles.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace e2e {

TemporaryFolder::TemporaryFolder(const std::string& prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / (prefix + ".XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a folder from " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    // A copied tree may hold read-only folders; they are made writable so that all of it goes.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        if (it->is_directory(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool HasWord(const std::string& text, const std::string& word)
{
    auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !wordChar(text[at - 1])) && (end == text.size() || !wordChar(text[end])))
            return true;
    }
    return false;
}

std::vector<std::string> ReadmeSection(const std::string& readme, const std::string& heading)
{
    const std::vector<std::string> lines = Lines(readme);
    auto underline = [&lines](size_t i) {
        return i < lines.size() && !lines[i].empty() && lines[i].find_first_not_of("-\r") == std::string::npos;
    };
    std::vector<std::string> section;
    bool in = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (underline(i + 1)) {
            if (in)
                break;
            in = lines[i] == heading || lines[i] == heading + "\r";
            ++i;
        } else if (in) {
            section.push_back(lines[i]);
        }
    }
    return section;
}

std::string Join(const std::vector<std::string>& lines, const std::string& separator)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? separator : "") + lines[i];
    return text;
}

std::string PackageVersion()
{
    const char* version = std::getenv("GLIMMERFEN_VERSION");
    return version && *version ? version : GLIMMERFEN_PROJECT_VERSION;
}

} // namespace e2e
