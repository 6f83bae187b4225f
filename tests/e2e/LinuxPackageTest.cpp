// The Linux tarball of make dist-linux as a player gets it (make check-dist-linux, in a private
// Xvfb):
//   - its name, its one folder and the files in it, the desktop entry's command and window class;
//   - a full notice for every library linked into the program, with the full text of each licence
//     a notice names (none may only point to a file on the build machine);
//   - every library the program asks the system for named in its README's package list, and the
//     glibc it names new enough;
//   - the README's help for a failed start quoting only texts the program holds;
//   - installed into a fresh $HOME/.local with the commands of its README;
//   - started unpacked by its launcher from somewhere else, as ~/.local/bin/glimmerfen and by the
//     Exec line of the installed desktop entry with a PATH that does not hold ~/.local/bin: each
//     time its window appears (config.ini read, named for the desktop entry, with an icon), it
//     keeps drawing frames, and Escape ends it with exit code 0.
// Environment: GLIMMERFEN_LINUX_PACKAGE (the tarball; without it the suite is skipped),
// GLIMMERFEN_VERSION, DISPLAY.
#include "GameRun.h"
#include "PackageFiles.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using e2e::Capture;
using e2e::GameRun;
using e2e::ShellQuote;

const char* TarballPath()
{
    const char* tarball = std::getenv("GLIMMERFEN_LINUX_PACKAGE");
    return tarball && *tarball ? tarball : nullptr;
}

// The tarball unpacked once for all the checks of a run, and installed into a fresh HOME as its
// README says.
struct Tarball {
    explicit Tarball(const std::string& path) : file(path)
    {
        top = "glimmerfen-" + e2e::PackageVersion();
        fs::create_directory(unpacked());
        int status = -1;
        unpackLog = Capture("tar -xzf " + ShellQuote(path) + " -C " + ShellQuote(unpacked().string()) + " 2>&1", &status);
        unpackedWell = status == 0;
        dir = unpacked() / top;
        doc = dir / "share/doc/glimmerfen";
        program = dir / "libexec/glimmerfen/glimmerfen-native";
    }
    fs::path unpacked() const { return work.Path() / "unpacked"; }
    fs::path home() const { return work.Path() / "home"; }

    fs::path file;
    e2e::TemporaryFolder work{"glimmerfen-linux-package"};
    std::string top, unpackLog;
    bool unpackedWell = false;
    fs::path dir, doc, program;
};

Tarball& TheTarball()
{
    static Tarball tarball(TarballPath());
    return tarball;
}

// The ~/.local install of the README, run once.
struct Install {
    std::string commands;   // README.txt's
    int status = -1;
    std::string log;
};

const Install& TheInstall()
{
    static const Install install = [] {
        const Tarball& tarball = TheTarball();
        Install result;
        // The lines indented by four spaces after "...in the folder you unpacked the tarball in:".
        std::vector<std::string> lines;
        bool on = false;
        for (const std::string& line : e2e::Lines(e2e::ReadFile(tarball.doc / "README.txt"))) {
            const std::string intro = "unpacked the tarball in:";
            if (line.size() >= intro.size() && line.compare(line.size() - intro.size(), intro.size(), intro) == 0) {
                on = true;
            } else if (on && line.rfind("    ", 0) == 0) {
                lines.push_back(line.substr(4));
            } else if (on) {
                break;
            }
        }
        result.commands = e2e::Join(lines);
        if (result.commands.empty())
            return result;
        fs::create_directory(tarball.home());
        result.log = Capture("cd " + ShellQuote(tarball.unpacked().string()) + " && HOME=" + ShellQuote(tarball.home().string()) +
                                 " bash -euo pipefail -c " + ShellQuote(result.commands) + " 2>&1",
                             &result.status);
        return result;
    }();
    return install;
}

// What the program asks of the system it runs on, from its ELF headers (objdump -p): the shared
// libraries it names, and the highest version it asks for of each kind of each library whose
// symbols it takes by version (libc.so.6's GLIBC_2.34, libstdc++'s GLIBCXX_3.4.30).
struct Needs {
    std::vector<std::string> libraries;
    std::map<std::string, std::string> highest;   // "libc.so.6 GLIBC" -> "GLIBC_2.34"
};

// The numbers of a version after its kind: GLIBC_2.34 -> 2, 34.
std::vector<int> VersionNumbers(const std::string& version)
{
    std::vector<int> numbers;
    std::istringstream parts(version.substr(version.find_first_of("0123456789")));
    for (std::string part; std::getline(parts, part, '.');)
        numbers.push_back(std::atoi(part.c_str()));
    return numbers;
}

Needs ReadNeeds(const fs::path& program)
{
    Needs needs;
    std::istringstream headers(Capture("objdump -p " + ShellQuote(program.string()) + " 2>/dev/null"));
    bool references = false;
    std::string library;
    for (std::string line; std::getline(headers, line);) {
        std::istringstream fields(line);
        std::vector<std::string> words{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
        if (words.size() == 2 && words[0] == "NEEDED") {
            needs.libraries.push_back(words[1]);
        } else if (line == "Version References:") {
            references = true;
        } else if (references && words.empty()) {
            references = false;
        } else if (references && line.rfind("  required from ", 0) == 0) {
            library = words[2].substr(0, words[2].size() - 1);
        } else if (references && words.size() == 4 && std::regex_match(words[3], std::regex(R"([A-Z]+_[0-9.]+)"))) {
            // "0x06969194 0x00 07 GLIBC_2.14"
            const std::string kind = library + " " + words[3].substr(0, words[3].find('_'));
            auto& highest = needs.highest[kind];
            if (highest.empty() || VersionNumbers(highest) < VersionNumbers(words[3]))
                highest = words[3];
        }
    }
    return needs;
}

// The Debian package that holds a library here.
std::string PackageOf(const std::string& library)
{
    std::set<std::string> packages;
    for (const std::string& line : e2e::Lines(Capture("dpkg -S " + ShellQuote("*/x86_64-linux-gnu/" + library) + " 2>/dev/null")))
        packages.insert(line.substr(0, line.find(':')));
    return packages.empty() ? "" : *packages.begin();
}

class LinuxPackage : public testing::Test {
protected:
    void SetUp() override
    {
        if (!TarballPath())
            GTEST_SKIP() << "GLIMMERFEN_LINUX_PACKAGE names no tarball (make check-dist-linux sets it to the tarball of make dist-linux)";
        ASSERT_TRUE(TheTarball().unpackedWell) << "tar could not unpack " << TarballPath() << ":\n" << TheTarball().unpackLog;
        ASSERT_TRUE(fs::is_directory(TheTarball().dir)) << TarballPath() << " holds no folder " << TheTarball().top;
    }
    static const Tarball& tarball() { return TheTarball(); }
};

TEST_F(LinuxPackage, HoldsOneFolderNamedForTheVersionWithThePlayersFiles)
{
    EXPECT_EQ(tarball().file.filename().string(), tarball().top + "-linux-x86_64.tar.gz");
    EXPECT_EQ(e2e::Join(e2e::Entries(tarball().unpacked()), " "), tarball().top) << "the tarball's top level";
    for (const char* file : {"bin/glimmerfen", "libexec/glimmerfen/glimmerfen-native", "share/glimmerfen/config.ini",
                             "share/glimmerfen/Shaders/main.hlsl", "share/applications/glimmerfen.desktop",
                             "share/metainfo/org.example.glimmerfen.metainfo.xml", "share/doc/glimmerfen/LICENSE",
                             "share/doc/glimmerfen/README.txt", "README.txt"})
        EXPECT_TRUE(fs::is_regular_file(tarball().dir / file)) << file << " is not in the tarball";
    EXPECT_EQ(e2e::Join(e2e::Entries(tarball().dir), " "), "README.txt bin libexec share") << "the folder's top level";
    for (const char* size : {"16", "32", "48", "64", "128", "256"}) {
        const fs::path icon = tarball().dir / "share/icons/hicolor" / (std::string(size) + "x" + size) / "apps/glimmerfen.png";
        EXPECT_NE(Capture("file -b " + ShellQuote(icon.string())).find(std::string(size) + " x " + size), std::string::npos)
            << icon << " is not a " << size << " x " << size << " PNG";
    }
    for (const char* program : {"bin/glimmerfen", "libexec/glimmerfen/glimmerfen-native"})
        EXPECT_NE(fs::status(tarball().dir / program).permissions() & fs::perms::owner_exec, fs::perms::none)
            << program << " is not executable";
    const std::vector<std::string> entry = e2e::Lines(e2e::ReadFile(tarball().dir / "share/applications/glimmerfen.desktop"));
    EXPECT_NE(std::find(entry.begin(), entry.end(), "Exec=glimmerfen"), entry.end())
        << "the desktop entry does not start glimmerfen";
    // Docks match a window to its launcher by this class; the game names its window so.
    EXPECT_NE(std::find(entry.begin(), entry.end(), "StartupWMClass=glimmerfen"), entry.end())
        << "the desktop entry has no StartupWMClass=glimmerfen";
}

// The line of a licence's own body (not of its short notice) that shows its full text is there;
// a licence not listed (BSD, MIT...) is short enough to be whole in the notice itself.
const std::map<std::string, std::string> kFullTexts{
    {"Apache-2.0", "TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION"},
    {"GPL-2", "59 Temple Place|51 Franklin Street|TERMS AND CONDITIONS FOR COPYING, DISTRIBUTION AND MODIFICATION"},
    {"GPL-3", "Version 3, 29 June 2007"},
    {"LGPL-2.1", "Version 2.1, February 1999"},
    {"LGPL-3", "Version 3, 29 June 2007"},
    {"MPL-2.0", "Mozilla Public License Version 2.0"},
};

TEST_F(LinuxPackage, NoticesOfEveryLinkedLibraryWithTheFullTextOfEachLicenceTheyName)
{
    const fs::path licences = tarball().doc / "licences";
    // glslang and SPIRV-Tools are only ever linked in, Bullet and CORE-MATH always built in;
    // SPIRV-Cross when the program does not ask the system for it.
    std::vector<std::string> linked{"glslang", "spirv-tools", "bullet", "core-math"};
    const Needs needs = ReadNeeds(tarball().program);
    ASSERT_FALSE(needs.libraries.empty()) << "objdump read no libraries from " << tarball().program;
    if (std::none_of(needs.libraries.begin(), needs.libraries.end(),
                     [](const std::string& library) { return library.rfind("libspirv-cross", 0) == 0; }))
        linked.push_back("spirv-cross");
    for (const std::string& name : linked)
        EXPECT_GT(e2e::ReadFile(licences / (name + ".txt")).size(), 0u)
            << name << " is linked into the program, but licences/" << name << ".txt is not in the tarball";

    // A notice that only points elsewhere leaves the player without the text.
    const std::regex pointing("/usr/share/(common-licenses|doc)/");
    std::set<std::string> named;
    for (const auto& entry : fs::recursive_directory_iterator(tarball().doc)) {
        if (!entry.is_regular_file())
            continue;
        const std::string text = e2e::ReadFile(entry.path());
        EXPECT_FALSE(std::regex_search(text, pointing))
            << fs::relative(entry.path(), tarball().dir) << " points to files of the build machine";
        if (entry.path().parent_path() != licences)
            continue;
        // Debian's "License:" lines name the licences, joined by or, and, with.
        for (const std::string& line : e2e::Lines(text)) {
            if (line.rfind("License:", 0) != 0)
                continue;
            std::istringstream words(line.substr(8));
            for (std::string word; words >> word;)
                if (word != "or" && word != "and" && word != "with")
                    named.insert(word);
        }
    }
    ASSERT_FALSE(named.empty()) << "no notice in licences/ names a licence";
    int full = 0;
    for (std::string licence : named) {
        // "GPL-3+" is GPL-3 or any later version: GPL-3's text is the one to ship.
        if (!licence.empty() && licence.back() == '+')
            licence.pop_back();
        const auto marker = kFullTexts.find(licence);
        if (marker == kFullTexts.end())
            continue;
        ++full;
        const fs::path text = licences / (licence + ".txt");
        ASSERT_TRUE(fs::is_regular_file(text)) << "a notice names " << licence << ", but licences/" << licence
                                               << ".txt is not in the tarball";
        EXPECT_TRUE(std::regex_search(e2e::ReadFile(text), std::regex(marker->second)))
            << "licences/" << licence << ".txt is not the full text of " << licence;
    }
    EXPECT_GT(full, 0) << "no notice names a long licence, which glslang's GPL-3 parser and Apache-2.0 are";
    // glslang's parser is Bison's output: GPL-3 but for the exception that lets it be linked in.
    EXPECT_NE(e2e::ReadFile(licences / "glslang.txt").find("As a special exception, you may create a larger work that contains"),
              std::string::npos)
        << "licences/glslang.txt lacks the Bison exception of glslang_tab.cpp";
}

TEST_F(LinuxPackage, EachLibraryTheProgramNeedsIsNamedInTheReadmeWithTheGlibcItNeeds)
{
    const Needs needs = ReadNeeds(tarball().program);
    ASSERT_FALSE(needs.libraries.empty()) << "objdump read no libraries from " << tarball().program;
    const std::string starting = e2e::Join(e2e::ReadmeSection(e2e::ReadFile(tarball().doc / "README.txt"), "Starting"));
    ASSERT_FALSE(starting.empty()) << "README.txt has no section Starting";
    std::string packages;
    for (const std::string& library : needs.libraries) {
        const std::string package = PackageOf(library);
        EXPECT_FALSE(package.empty()) << "no Debian package here holds " << library << ", which the program asks for";
        // Every Debian system has the C and C++ runtimes.
        if (package.empty() || package == "libc6" || package == "libstdc++6" || package == "libgcc-s1")
            continue;
        packages += " " + package;
        EXPECT_TRUE(e2e::HasWord(starting, package))
            << "the program needs " << library << " (" << package << "), which README.txt's Starting does not name";
    }
    const auto glibc = needs.highest.find("libc.so.6 GLIBC");
    ASSERT_NE(glibc, needs.highest.end()) << "the program asks for no version of glibc";
    // "glibc 2.34 or later", in the text as it is wrapped.
    const std::regex promise(R"(glibc\s+([0-9.]+)\s+or\s+later)");
    std::smatch named;
    ASSERT_TRUE(std::regex_search(starting, named, promise)) << "README.txt's Starting names no glibc version";
    EXPECT_LE(VersionNumbers(glibc->second), VersionNumbers(named[1].str()))
        << "the program needs " << glibc->second << ", but README.txt's Starting says glibc " << named[1] << " or later";
    std::cout << "[ linux    ] the program needs " << glibc->second << " or later and the packages"
              << packages << "\n";
}

TEST_F(LinuxPackage, FailureHelpQuotesOnlyTextsTheProgramHolds)
{
    // Each quoted text of "When it does not start", joined across line breaks, without the
    // "Error: " and "Error code: " that frame it on the terminal and without a result code in
    // parentheses.
    const std::string help = std::regex_replace(
        e2e::Join(e2e::ReadmeSection(e2e::ReadFile(tarball().doc / "README.txt"), "When it does not start"), " "),
        std::regex(" +"), " ");
    std::vector<std::string> quoted;
    const std::regex quote("\"([^\"]*)\"");
    for (std::sregex_iterator it(help.begin(), help.end(), quote), end; it != end; ++it) {
        std::string text = std::regex_replace((*it)[1].str(), std::regex("^Error( code)?: "), "");
        quoted.push_back(std::regex_replace(text, std::regex(" \\(0x[0-9A-F]*\\)$"), ""));
    }
    ASSERT_FALSE(quoted.empty()) << "README.txt quotes no texts under \"When it does not start\"";
    // The program holds its texts as bytes (UTF-8) or, for those of its Windows-shaped core, UTF-16.
    const std::string program = e2e::ReadFile(tarball().program);
    ASSERT_FALSE(program.empty()) << "cannot read " << tarball().program;
    for (const std::string& text : quoted) {
        std::string wide;
        for (char c : text)
            wide += std::string{c, '\0'};
        EXPECT_TRUE(program.find(text) != std::string::npos || program.find(wide) != std::string::npos)
            << "README.txt quotes \"" << text << "\", which the program never shows";
    }
    std::cout << "[ linux    ] the README's failure help quotes " << quoted.size() << " texts, each one the program's\n";
}

// Where a symbolic link points; empty when it is none.
fs::path LinkTarget(const fs::path& link)
{
    std::error_code none;
    const fs::path target = fs::read_symlink(link, none);
    return none ? fs::path() : target;
}

// The lines indented by four spaces right after the line ending in intro.
std::vector<std::string> IndentedAfter(const std::string& text, const std::string& intro)
{
    std::vector<std::string> lines;
    bool on = false;
    for (const std::string& line : e2e::Lines(text)) {
        if (!on) {
            on = line.size() >= intro.size() && line.compare(line.size() - intro.size(), intro.size(), intro) == 0;
        } else if (line.rfind("    ", 0) == 0) {
            lines.push_back(line.substr(4));
        } else {
            break;
        }
    }
    return lines;
}

TEST_F(LinuxPackage, LicencesSectionNamesEveryNoticeItShips)
{
    const std::string licences = e2e::Join(e2e::ReadmeSection(e2e::ReadFile(tarball().doc / "README.txt"), "Licences"), " ");
    ASSERT_FALSE(licences.empty()) << "README.txt has no section Licences";
    std::vector<std::string> shipped{"LICENSE"};
    for (const std::string& name : e2e::Entries(tarball().doc / "licences"))
        shipped.push_back("licences/" + name);
    for (const std::string& notice : shipped)
        EXPECT_NE(licences.find(notice), std::string::npos) << "README.txt's Licences does not name " << notice << ", which the tarball ships";
}

TEST_F(LinuxPackage, NoDisplayHelpQuotesEveryLineThePlayerSees)
{
    // Started where no desktop runs, from a terminal of a login session (which has its
    // XDG_RUNTIME_DIR: without one, SDL's Wayland probe adds a line of its own).
    const fs::path runtime = tarball().work.Path() / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const std::string output = Capture("cd " + ShellQuote(tarball().work.Path().string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=" +
                                       ShellQuote(runtime.string()) + " " + ShellQuote((tarball().dir / "bin/glimmerfen").string()) + " 2>&1");
    // The README's paragraph, its lines joined.
    std::string help;
    for (const std::string& line : e2e::ReadmeSection(e2e::ReadFile(tarball().doc / "README.txt"), "When it does not start")) {
        if (line.rfind("No display:", 0) == 0)
            help = line;
        else if (!help.empty() && line.empty())
            break;
        else if (!help.empty())
            help += " " + line;
    }
    ASSERT_FALSE(help.empty()) << "README.txt has no paragraph \"No display:\"";
    help = std::regex_replace(help, std::regex(" +"), " ");
    std::vector<std::string> quoted;
    const std::regex quote("\"([^\"]*)\"");
    for (std::sregex_iterator it(help.begin(), help.end(), quote), end; it != end; ++it)
        quoted.push_back((*it)[1].str());
    int lines = 0;
    for (std::string line : e2e::Lines(output)) {
        line = std::regex_replace(line, std::regex("^ +| +$"), "");
        if (line.empty())
            continue;
        ++lines;
        // Quoted whole, or its start up to a colon, where the reason that follows varies.
        EXPECT_TRUE(std::any_of(quoted.begin(), quoted.end(), [&](const std::string& text) {
            return text == line || (!text.empty() && text.back() == ':' && line.rfind(text, 0) == 0);
        })) << "the player sees \"" << line << "\", which \"No display\" does not quote";
    }
    EXPECT_GT(lines, 0) << "the game printed nothing with no display";
    std::cout << "[ linux    ] with no display the player sees " << lines << " lines, each one quoted in the README\n";
}

TEST_F(LinuxPackage, TopReadmeSaysHowToStartPutInTheMenuAndRemoveWhichLeavesNothing)
{
    const std::string top = e2e::ReadFile(tarball().dir / "README.txt");
    ASSERT_FALSE(top.empty()) << "the tarball's folder has no README.txt";
    EXPECT_NE(top.find("bin/glimmerfen"), std::string::npos) << "README.txt does not say how to start the game";
    const std::vector<std::string> menu = IndentedAfter(top, "In a terminal, in this folder:");
    const std::vector<std::string> removal = IndentedAfter(top, "remove that copy too:");
    ASSERT_FALSE(menu.empty()) << "README.txt names no commands to put the game in the menu";
    ASSERT_FALSE(removal.empty()) << "README.txt names no commands to remove the ~/.local copy";
    // The same as the manual's, from its folder instead of the one above it.
    EXPECT_EQ("cd " + tarball().top + "\n" + e2e::Join(menu), TheInstall().commands)
        << "README.txt and share/doc/glimmerfen/README.txt differ on the ~/.local install";

    // Put in the menu of a fresh HOME, then removed.
    e2e::TemporaryFolder home("glimmerfen-top-readme");
    const std::string asPlayer = "cd " + ShellQuote(tarball().dir.string()) + " && HOME=" + ShellQuote(home.Path().string());
    int status = -1;
    const std::string installLog = Capture(asPlayer + " bash -euo pipefail -c " + ShellQuote(e2e::Join(menu)) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << installLog;
    EXPECT_TRUE(fs::is_regular_file(home.Path() / ".local/bin/glimmerfen"));
    const std::string removeLog = Capture(asPlayer + " bash -euo pipefail -c " + ShellQuote(e2e::Join(removal)) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << removeLog;
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(home.Path()))
        if (!entry.is_directory())
            left.push_back(fs::relative(entry.path(), home.Path()).string());
    EXPECT_TRUE(left.empty()) << "the README's removal left " << e2e::Join(left, ", ");
}

TEST_F(LinuxPackage, UnpackedWhereThePlayerCannotWriteStartsInThePlayersOwnFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "starting the game as another account (nobody) needs root";
    // Unpacked by root for everyone (as into /opt), started by nobody with a home of its own and
    // no display: the launcher makes the player's folder, then the program ends at once.
    e2e::TemporaryFolder shared("glimmerfen-shared"), home("glimmerfen-nobody");
    fs::permissions(shared.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    int status = -1;
    const std::string copy = Capture("cp -a " + ShellQuote(tarball().dir.string()) + " " + ShellQuote(shared.Path().string()) +
                                         " && chown nobody " + ShellQuote(home.Path().string()) + " 2>&1",
                                     &status);
    ASSERT_EQ(status, 0) << copy;
    const fs::path dir = shared.Path() / tarball().top;
    const std::string output =
        Capture("cd " + ShellQuote(home.Path().string()) + " && setpriv --reuid=nobody --regid=nogroup --clear-groups env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME=" +
                ShellQuote(home.Path().string()) + " " + ShellQuote((dir / "bin/glimmerfen").string()) + " 2>&1");
    const fs::path folder = home.Path() / ".local/share/glimmerfen";
    EXPECT_EQ(e2e::ReadFile(folder / "config.ini"), e2e::ReadFile(dir / "share/glimmerfen/config.ini"))
        << "no copy of config.ini in the player's folder; the launcher said:\n" << output;
    EXPECT_EQ(LinkTarget(folder / "Shaders"), dir / "share/glimmerfen/Shaders") << output;
    EXPECT_NE(output.find("no display to open a window on"), std::string::npos) << "the program did not start:\n" << output;
}

TEST_F(LinuxPackage, BuildDocsAskForTheCMakeTheBuildNeeds)
{
    const char* repo = std::getenv("GLIMMERFEN_REPO");
    ASSERT_TRUE(repo && *repo) << "GLIMMERFEN_REPO is not set";
    std::smatch asked, presets, lists;
    const std::string markdown = e2e::ReadFile(fs::path(repo) / "docs/linux.md");
    const std::string presetsText = e2e::ReadFile(fs::path(repo) / "CMakePresets.json");
    const std::string listsText = e2e::ReadFile(fs::path(repo) / "CMakeLists.txt");
    ASSERT_TRUE(std::regex_search(markdown, asked, std::regex(R"(CMake ([0-9]+)\.([0-9]+) or later)"))) << "docs/linux.md names no CMake version";
    ASSERT_TRUE(std::regex_search(presetsText, presets,
                                  std::regex(R"("cmakeMinimumRequired": \{ "major": ([0-9]+), "minor": ([0-9]+))")));
    ASSERT_TRUE(std::regex_search(listsText, lists, std::regex(R"(cmake_minimum_required\(VERSION ([0-9]+)\.([0-9]+)\))")));
    const auto version = [](const std::smatch& m) { return std::pair{std::stoi(m[1].str()), std::stoi(m[2].str())}; };
    EXPECT_EQ(version(asked), version(presets)) << "docs/linux.md asks for CMake " << asked[1] << "." << asked[2]
                                                << ", CMakePresets.json for " << presets[1] << "." << presets[2];
    EXPECT_EQ(version(lists), version(presets)) << "CMakeLists.txt asks for CMake " << lists[1] << "." << lists[2]
                                                << ", CMakePresets.json for " << presets[1] << "." << presets[2];
}

TEST_F(LinuxPackage, TheReadmesLocalInstallInstallsIntoAFreshHome)
{
    const Install& install = TheInstall();
    ASSERT_FALSE(install.commands.empty()) << "README.txt names no commands for the ~/.local install";
    ASSERT_EQ(install.status, 0) << "the README's install commands failed:\n" << install.log;
    const fs::path local = tarball().home() / ".local";
    EXPECT_TRUE(fs::is_regular_file(local / "bin/glimmerfen")) << "the install left no ~/.local/bin/glimmerfen";
    EXPECT_TRUE(fs::is_regular_file(local / "share/icons/hicolor/256x256/apps/glimmerfen.png")) << "the install left no icon";
    const std::string entry = e2e::ReadFile(local / "share/applications/glimmerfen.desktop");
    ASSERT_FALSE(entry.empty()) << "the install left no desktop entry in ~/.local/share/applications";
    std::smatch exec;
    ASSERT_TRUE(std::regex_search(entry, exec, std::regex("(^|\n)Exec=([^\n]*)"))) << "the installed entry has no Exec line";
    // The field codes (%f, %u...) are the desktop's to fill; Glimmerfen's entry has none.
    EXPECT_EQ(exec[2].str().find('%'), std::string::npos) << "the desktop entry's Exec line has field codes: " << exec[2];
}

// One way a player starts the game.
struct Start {
    const char* label;
    // The folder it is started from, the command line and the settings beside the environment,
    // given the unpacked folder, the fresh HOME it was installed into and the installed entry's
    // Exec line.
    std::function<fs::path(const Tarball&)> folder;
    std::function<std::vector<std::string>(const Tarball&, const std::string& exec)> command;
    std::function<std::vector<std::string>(const Tarball&)> environment;
    // The program it ends up starting.
    std::function<fs::path(const Tarball&)> program;
};

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream words(line);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// The Exec line of the installed desktop entry.
std::string InstalledExec(const Tarball& tarball)
{
    std::smatch exec;
    const std::string entry = e2e::ReadFile(tarball.home() / ".local/share/applications/glimmerfen.desktop");
    return std::regex_search(entry, exec, std::regex("(^|\n)Exec=([^\n]*)")) ? exec[2].str() : "";
}

const Start kStarts[] = {
    // From an unrelated folder: the launcher has to find the data folder on its own.
    {"the unpacked bin/glimmerfen", [](const Tarball& t) { return t.work.Path() / "elsewhere"; },
     [](const Tarball& t, const std::string&) { return std::vector<std::string>{(t.dir / "bin/glimmerfen").string()}; },
     [](const Tarball&) { return std::vector<std::string>{}; },
     [](const Tarball& t) { return t.program; }},
    {"~/.local/bin/glimmerfen", [](const Tarball& t) { return t.work.Path() / "elsewhere"; },
     [](const Tarball& t, const std::string&) {
         return std::vector<std::string>{(t.home() / ".local/bin/glimmerfen").string()};
     },
     [](const Tarball& t) { return std::vector<std::string>{"HOME=" + t.home().string()}; },
     [](const Tarball& t) { return t.home() / ".local/libexec/glimmerfen/glimmerfen-native"; }},
    // As a desktop starts its entries: from the home folder, with the session's PATH, which need
    // not hold ~/.local/bin. The Exec line is split on spaces, as a desktop does with an entry that
    // quotes nothing.
    {"the installed desktop entry's Exec line", [](const Tarball& t) { return t.home(); },
     [](const Tarball&, const std::string& exec) { return Words(exec); },
     [](const Tarball& t) { return std::vector<std::string>{"HOME=" + t.home().string(), "PATH=/usr/bin:/bin"}; },
     [](const Tarball& t) { return t.home() / ".local/libexec/glimmerfen/glimmerfen-native"; }},
};

// The numbers of one of the window's properties (xprop), e.g. the sizes and pixels of its icons.
std::vector<unsigned long> WindowCardinals(const std::string& window, const std::string& property)
{
    const std::string values = Capture("xprop -id " + window + " -notype 32c " + property + " 2>/dev/null");
    std::vector<unsigned long> numbers;
    const size_t equals = values.find('=');
    if (equals == std::string::npos)
        return numbers;
    std::istringstream list(values.substr(equals + 1));
    for (std::string number; std::getline(list, number, ',');)
        numbers.push_back(std::strtoul(number.c_str(), nullptr, 10));
    return numbers;
}

// Whether _NET_WM_ICON (width, height and the pixels of each icon in turn) holds one of that size.
bool HasIcon(const std::vector<unsigned long>& icons, unsigned long size)
{
    for (size_t at = 0; at + 2 <= icons.size();) {
        const unsigned long width = icons[at], height = icons[at + 1];
        if (width == 0 || height == 0 || at + 2 + width * height > icons.size())
            return false;
        if (width == size && height == size)
            return true;
        at += 2 + width * height;
    }
    return false;
}

TEST_F(LinuxPackage, StartsUnpackedInstalledAndFromTheDesktopEntryDrawsFramesAndEscapeEndsIt)
{
    const Install& install = TheInstall();
    ASSERT_EQ(install.status, 0) << "the README's install commands failed:\n" << install.log;
    const std::string exec = InstalledExec(tarball());
    ASSERT_FALSE(exec.empty()) << "the installed desktop entry has no Exec line";
    fs::create_directories(tarball().work.Path() / "elsewhere");
    const char* out = std::getenv("GLIMMERFEN_E2E_OUT");
    int number = 0;
    for (const Start& start : kStarts) {
        SCOPED_TRACE(start.label);
        GameRun::Options options;
        options.name = "linux-package-" + std::to_string(++number);
        options.out = out && *out ? out : (tarball().work.Path() / "logs").string();
        options.program = e2e::Program{e2e::Launch::Native, start.program(tarball()).string()};
        options.folder = start.folder(tarball()).string();
        options.command = start.command(tarball(), exec);
        options.environment = start.environment(tarball());
        GameRun run(options);

        if (!run.WaitForMainWindow()) {
            ADD_FAILURE() << "no window titled Glimmerfen; log:\n" << run.Log();
            continue;
        }
        // The shipped config.ini asks for 1440 x 900; without it the game would open 800 x 600.
        const e2e::Area area = e2e::WindowArea(run.Window());
        EXPECT_GT(area.width, 1000) << "the window is " << area.width
                                    << " pixels wide: config.ini was not read from share/glimmerfen";
        const std::string wmClass = Capture("xprop -id " + run.Window() + " WM_CLASS 2>/dev/null");
        EXPECT_TRUE(std::regex_search(wmClass, std::regex("\"glimmerfen\"\\s*$")))
            << "the window's class is not the desktop entry's glimmerfen: " << wmClass;
        EXPECT_TRUE(HasIcon(WindowCardinals(run.Window(), "_NET_WM_ICON"), 64))
            << "the window has no 64 x 64 icon (_NET_WM_ICON)";

        EXPECT_TRUE(run.WaitForFrames(5)) << "no first frames; log:\n" << run.Log();
        const int seen = run.FramesPresented();
        EXPECT_TRUE(run.WaitForFrames(30)) << "no further frames after " << seen << "; log:\n" << run.Log();
        const std::optional<int> code = run.QuitWithEscape();
        ASSERT_TRUE(code.has_value()) << "still running after Escape; log:\n" << run.Log();
        EXPECT_EQ(*code, 0) << "exit code; log:\n" << run.Log();
        std::cout << "[ linux    ] " << start.label << ": window " << run.Window() << " (" << area.width
                  << " pixels wide, class glimmerfen, with its icon), " << run.FramesPresented()
                  << " frames drawn, Escape ended it with code " << *code << "\n";
    }
}

} // namespace

// The Debian package of make dist-deb as a player gets it (make check-deb, as root, in a private
// Xvfb, under the apt lock): installed with apt, started by the installed menu entry's command as
// a player account of its own (made for the run, removed after it) in its own folder, where a
// session is recorded and replayed; then purged, which has to leave no file of it behind. A
// machine that already has glimmerfen installed is left alone: the suite fails and says so.
// Environment: GLIMMERFEN_DEBIAN_PACKAGE (the .deb; without it the suite is skipped),
// GLIMMERFEN_VERSION, GLIMMERFEN_E2E_OUT, DISPLAY.
namespace {

const char* DebianPackagePath()
{
    const char* deb = std::getenv("GLIMMERFEN_DEBIAN_PACKAGE");
    return deb && *deb ? deb : nullptr;
}

std::string PackageStatus()
{
    return Capture("dpkg-query -W -f='${db:Status-Status}' glimmerfen 2>/dev/null");
}

// Every path below the folders a package may write to (the player's home aside), for what an
// install and a purge change.
std::set<std::string> SystemPaths()
{
    std::set<std::string> paths;
    for (const char* root : {"/usr", "/etc", "/opt", "/var/games", "/var/lib/dpkg/info"}) {
        paths.insert(root);
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
             it != end; it.increment(error)) {
            if (error)
                break;
            paths.insert(it->path().string());
        }
    }
    return paths;
}

// apt as the suite runs it: asking nothing, and waiting for an apt that runs outside the lock
// make check-deb holds rather than failing on it.
constexpr const char* kApt = "DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300";

// The package installed and a player made, once for the suite; undone when the suite ends.
struct DebianInstall {
    DebianInstall()
    {
        file = fs::absolute(DebianPackagePath());
        before = PackageStatus();
        if (before == "installed" || before == "config-files" || before == "half-installed" || before == "unpacked")
            return;   // someone's install: not this suite's to replace or remove
        pathsBefore = SystemPaths();
        tried = true;
        installLog = Capture(std::string(kApt) + " install -y --no-install-recommends " +
                                 ShellQuote(file.string()) + " 2>&1",
                             &installStatus);
        installed = PackageStatus() == "installed";
        for (const std::string& line : e2e::Lines(Capture("dpkg -L glimmerfen 2>/dev/null")))
            if (!line.empty() && line[0] == '/')
                packageFiles.push_back(line);
        // A player of its own: a name no one has, a home made for it.
        user = "glimmerfen-player-" + std::to_string(getpid());
        int status = -1;
        // No subordinate ids: a player of a game needs none, and /etc/subuid stays as it was.
        userLog = Capture("useradd --create-home --user-group --shell /bin/sh -K SUB_UID_COUNT=0 -K SUB_GID_COUNT=0 " +
                              ShellQuote(user) + " 2>&1",
                          &status);
        userMade = status == 0;
        if (userMade) {
            home = Capture("getent passwd " + ShellQuote(user) + " | cut -d: -f6");
            home = home.substr(0, home.find('\n'));
            const char* logs = std::getenv("GLIMMERFEN_E2E_OUT");
            out = logs && *logs ? fs::path(logs) / "runs" : work.Path() / "logs";
            fs::create_directories(out);
            // The preloaded frame counter writes beside the logs, as the player.
            Capture("chown " + ShellQuote(user) + " " + ShellQuote(out.string()) + " " + ShellQuote(work.Path().string()));
        }
    }
    ~DebianInstall() { Undo(); }
    // Whatever this suite's install left of the package (also half of one) goes.
    void Purge()
    {
        const std::string status = PackageStatus();
        if (!tried || status.empty() || status == "not-installed")
            return;
        purgeLog = Capture(std::string(kApt) + " purge -y glimmerfen 2>&1", &purgeStatus);
        installed = PackageStatus() == "installed";
    }
    void Undo()
    {
        Purge();
        if (userMade) {
            Capture("userdel --remove " + ShellQuote(user) + " 2>/dev/null");
            userMade = false;
        }
    }
    bool TheirsBefore() const { return !before.empty() && before != "not-installed"; }
    fs::path Player() const { return home + "/.local/share/glimmerfen"; }

    fs::path file;
    std::string before;
    std::set<std::string> pathsBefore;
    int installStatus = -1, purgeStatus = -1;
    std::string installLog, purgeLog, userLog;
    bool tried = false, installed = false, userMade = false;
    std::vector<std::string> packageFiles;
    std::string user, home;
    e2e::TemporaryFolder work{"glimmerfen-debian-package"};
    fs::path out;
};

std::unique_ptr<DebianInstall>& TheDebianInstall()
{
    static std::unique_ptr<DebianInstall> install;
    return install;
}

class DebianPackage : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (DebianPackagePath() && geteuid() == 0)
            TheDebianInstall() = std::make_unique<DebianInstall>();
    }
    static void TearDownTestSuite() { TheDebianInstall().reset(); }
    void SetUp() override
    {
        if (!DebianPackagePath())
            GTEST_SKIP() << "GLIMMERFEN_DEBIAN_PACKAGE names no package (make check-deb sets it to the package of make dist-deb)";
        ASSERT_EQ(geteuid(), 0u) << "installing a package and making a player account need root";
        ASSERT_FALSE(install().TheirsBefore())
            << "glimmerfen is already installed on this machine (" << install().before
            << "): the suite would replace it and purge it, so it leaves it alone. Remove it "
               "(apt-get purge glimmerfen) to run the suite, and install it again after.";
        ASSERT_TRUE(install().userMade) << "useradd failed:\n" << install().userLog;
    }
    static DebianInstall& install() { return *TheDebianInstall(); }
    static std::string Field(const std::string& name)
    {
        std::string value = Capture("dpkg-deb -f " + ShellQuote(install().file.string()) + " " + name);
        return value.substr(0, value.find_last_not_of('\n') + 1);
    }
};

// The installed desktop entry's Exec line, as a desktop splits it.
std::vector<std::string> InstalledMenuCommand()
{
    std::smatch exec;
    const std::string entry = e2e::ReadFile("/usr/share/applications/glimmerfen.desktop");
    return std::regex_search(entry, exec, std::regex("(^|\n)Exec=([^\n]*)")) ? Words(exec[2].str()) : std::vector<std::string>{};
}

// A command line run as the player, with the environment a desktop session gives it (HOME, the
// login's PATH with /usr/games) and the settings given; XDG_DATA_HOME unset unless given.
std::vector<std::string> AsPlayer(const DebianInstall& install, const std::vector<std::string>& settings,
                                  const std::vector<std::string>& command)
{
    std::vector<std::string> line{"setpriv", "--reuid=" + install.user, "--regid=" + install.user, "--init-groups",
                                  "env", "-u", "XDG_DATA_HOME", "HOME=" + install.home, "USER=" + install.user,
                                  "LOGNAME=" + install.user, "PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"};
    line.insert(line.end(), settings.begin(), settings.end());
    line.insert(line.end(), command.begin(), command.end());
    return line;
}

std::string ShellLine(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + ShellQuote(word);
    return line;
}

TEST_F(DebianPackage, InstallsWithAptAsAGameLaidOutAsDebianLaysOutGames)
{
    ASSERT_EQ(install().installStatus, 0) << "apt-get install failed:\n" << install().installLog;
    ASSERT_TRUE(install().installed) << "apt-get install left glimmerfen " << PackageStatus() << ":\n" << install().installLog;
    EXPECT_EQ(install().file.filename().string(), "glimmerfen_" + e2e::PackageVersion() + "_amd64.deb");
    EXPECT_EQ(Field("Version"), e2e::PackageVersion());
    EXPECT_EQ(Field("Section"), "games");
    for (const char* file : {"/usr/games/glimmerfen", "/usr/lib/games/glimmerfen/glimmerfen-native",
                             "/usr/share/games/glimmerfen/config.ini", "/usr/share/games/glimmerfen/Shaders/main.hlsl",
                             "/usr/share/applications/glimmerfen.desktop", "/usr/share/metainfo/org.example.glimmerfen.metainfo.xml",
                             "/usr/share/man/man6/glimmerfen.6.gz", "/usr/share/doc/glimmerfen/copyright",
                             "/usr/share/doc/glimmerfen/changelog.gz", "/usr/share/doc/glimmerfen/README.txt"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file << " is not installed";
    for (const char* size : {"16", "32", "48", "64", "128", "256"}) {
        const std::string icon = std::string("/usr/share/icons/hicolor/") + size + "x" + size + "/apps/glimmerfen.png";
        // "PNG image data, 64 x 64, ..."
        EXPECT_NE(Capture("file -b " + icon).find(std::string(size) + " x " + size), std::string::npos)
            << icon << " is not a " << size << " x " << size << " PNG";
    }
    // Nothing outside the places of a game, the desktop's and the documentation's.
    const std::regex placed("/usr/(games|lib/games|share/games|share/applications|share/icons|share/metainfo|"
                            "share/man|share/doc)(/.*)?|/usr|/usr/lib|/usr/share|/\\.");
    for (const std::string& file : install().packageFiles)
        EXPECT_TRUE(std::regex_match(file, placed)) << "the package installs " << file;
    EXPECT_EQ(Capture("zcat /usr/share/doc/glimmerfen/changelog.gz | head -1"),
              "glimmerfen (" + e2e::PackageVersion() + ") unstable; urgency=medium\n");

    // dpkg-shlibdeps' packages for each library the program asks for, and the two it opens by name.
    const std::string depends = Field("Depends");
    std::cout << "[ debian   ] Depends: " << depends << "\n";
    const Needs needs = ReadNeeds("/usr/lib/games/glimmerfen/glimmerfen-native");
    ASSERT_FALSE(needs.libraries.empty()) << "objdump read no libraries from the installed program";
    std::set<std::string> packages{"fonts-liberation", "libgl1-mesa-dri"};
    for (const std::string& library : needs.libraries)
        packages.insert(PackageOf(library));
    for (const std::string& package : packages)
        EXPECT_TRUE(e2e::HasWord(depends, package)) << "Depends does not name " << package << ": " << depends;
}

TEST_F(DebianPackage, CopyrightNamesEveryLicenceOfWhatItShips)
{
    const std::string copyright = e2e::ReadFile("/usr/share/doc/glimmerfen/copyright");
    ASSERT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u)
        << "the copyright file is not in Debian's machine-readable format";
    // Its paragraphs: the Files ones with their licence names, the standalone licences by name.
    std::set<std::string> standalone, named;
    std::vector<std::string> files;
    std::string paragraphs = std::regex_replace(copyright, std::regex("\n\n+"), "\f");
    std::istringstream split(paragraphs);
    for (std::string paragraph; std::getline(split, paragraph, '\f');) {
        std::smatch licence;
        const bool hasLicence = std::regex_search(paragraph, licence, std::regex("(^|\n)License: ([^\n]+)"));
        if (paragraph.rfind("Files:", 0) == 0) {
            files.push_back(paragraph.substr(0, paragraph.find('\n')));
            EXPECT_TRUE(hasLicence) << "a Files paragraph names no licence: " << paragraph;
            if (!hasLicence)
                continue;
            std::string names = std::regex_replace(licence[2].str(), std::regex(" (or|and) "), "\n");
            for (const std::string& name : e2e::Lines(names))
                named.insert(name);
        } else if (paragraph.rfind("License:", 0) == 0) {
            EXPECT_TRUE(standalone.insert(licence[2].str()).second) << licence[2] << " is described twice";
        }
    }
    for (const std::string& name : named)
        EXPECT_TRUE(standalone.count(name)) << "no paragraph holds the text of " << name << ", which a Files paragraph names";
    for (const std::string& name : standalone)
        EXPECT_TRUE(named.count(name)) << name << " is described, but no Files paragraph names it";
    // The game's own, what is built in (third_party/), what is linked in.
    for (const char* start : {"Files: *", "Files: third_party/bullet/", "Files: third_party/core-math/",
                              "Files: glslang/", "Files: spirv-tools/"})
        EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; }))
            << "no paragraph " << start << "...";
    for (const char* licence : {"Zlib", "Expat", "Apache-2.0", "BSD-3-clause", "GPL-3+ with Bison-2.2 exception"})
        EXPECT_TRUE(named.count(licence)) << "the copyright file does not name " << licence;
    EXPECT_NE(copyright.find("As a special exception, you may create a larger work that contains"), std::string::npos)
        << "the copyright file lacks the Bison exception of glslang_tab.cpp";
    // A long licence is Debian's own text, which every Debian system has.
    for (const std::string& line : e2e::Lines(copyright)) {
        std::smatch pointer;
        if (std::regex_search(line, pointer, std::regex("/usr/share/common-licenses/([A-Za-z0-9.+-]+)"))) {
            EXPECT_TRUE(fs::is_regular_file("/usr/share/common-licenses/" + pointer[1].str())) << line;
        }
    }
}

TEST_F(DebianPackage, StartsFromTheMenuEntryAsAPlayerInAFolderOfItsOwnWhereASessionIsRecordedAndReplayed)
{
    ASSERT_TRUE(install().installed) << "not installed:\n" << install().installLog;
    const std::vector<std::string> exec = InstalledMenuCommand();
    ASSERT_FALSE(exec.empty()) << "the installed desktop entry has no Exec line";
    const fs::path folder = install().Player();
    const std::string installedConfig = e2e::ReadFile("/usr/share/games/glimmerfen/config.ini");
    struct Pass {
        const char* label;
        std::string journal;   // appended to the player's config.ini before the run
        const char* verdict;   // what the run has to print before Escape
    };
    const Pass passes[] = {
        {"first start", "", nullptr},
        {"recording", "\n[journal]\nRecord=session.journal\n", nullptr},
        {"replaying", "\n[journal]\nReplay=session.journal\nPace=max\n", "all digests match"},
    };
    int number = 0;
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.label);
        if (!pass.journal.empty()) {
            // The player edits the settings in the folder, as the README says.
            std::string config = installedConfig;
            std::ofstream(folder / "config.ini", std::ios::trunc) << config + pass.journal;
        }
        GameRun::Options options;
        options.name = "debian-package-" + std::to_string(++number);
        options.out = install().out.string();
        options.program = e2e::Program{e2e::Launch::Native, "/usr/lib/games/glimmerfen/glimmerfen-native"};
        options.folder = install().home;   // as a desktop starts its entries
        options.command = AsPlayer(install(), {}, exec);
        GameRun run(options);
        ASSERT_TRUE(run.WaitForMainWindow()) << "no window titled Glimmerfen; log:\n" << run.Log();
        EXPECT_GT(e2e::WindowArea(run.Window()).width, 1000) << "config.ini was not read from " << folder;
        EXPECT_TRUE(run.WaitForFrames(5)) << "no first frames; log:\n" << run.Log();
        if (pass.verdict) {
            // A replay at full speed runs through the session and gives its verdict.
            EXPECT_TRUE(run.WaitForOutput(pass.verdict)) << run.Log();
        } else {
            const int seen = run.FramesPresented();
            EXPECT_TRUE(run.WaitForFrames(30)) << "no further frames after " << seen << "; log:\n" << run.Log();
        }
        const std::optional<int> code = run.QuitWithEscape();
        ASSERT_TRUE(code.has_value()) << "still running after Escape; log:\n" << run.Log();
        EXPECT_EQ(*code, 0) << "exit code; log:\n" << run.Log();
        std::cout << "[ debian   ] " << pass.label << " as " << install().user << ": " << run.FramesPresented()
                  << " frames drawn, Escape ended it with code " << *code << "\n";

        if (number == 1) {
            // The folder made on the first start: the player's copy of the settings, the
            // installed shaders linked, all the player's.
            EXPECT_EQ(e2e::ReadFile(folder / "config.ini"), installedConfig) << "no copy of config.ini in " << folder;
            EXPECT_EQ(LinkTarget(folder / "Shaders"), "/usr/share/games/glimmerfen/Shaders");
            EXPECT_EQ(Capture("stat -c %U " + ShellQuote(folder.string())), install().user + "\n");
        } else if (number == 2) {
            const fs::path journal = folder / "session.journal";
            EXPECT_TRUE(fs::is_regular_file(journal) && fs::file_size(journal) > 0) << "no journal recorded in " << folder;
        } else {
            EXPECT_NE(run.Log().find("Journal: replaying session.journal"), std::string::npos) << run.Log();
        }
    }
}

// The launcher alone, as the player with no display: it makes the folder and starts the program,
// which says there is no display to open a window on and ends.
struct LauncherRun {
    std::string output;
    int status = -1;
};

LauncherRun StartWithoutDisplay(const DebianInstall& install, const std::vector<std::string>& settings)
{
    LauncherRun run;
    std::vector<std::string> command = AsPlayer(install, settings, {"/usr/games/glimmerfen"});
    command.insert(command.begin() + 4, {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"});
    run.output = Capture("cd " + ShellQuote(install.home) + " && " + ShellLine(command) + " 2>&1", &run.status);
    return run;
}

TEST_F(DebianPackage, FolderFollowsXdgDataHomeKeepsThePlayersSettingsAndFollowsTheInstalledShaders)
{
    ASSERT_TRUE(install().installed) << "not installed:\n" << install().installLog;
    const fs::path folder = install().Player();
    const std::string home = install().home;
    // The player's settings, and a link left by some other install of the game.
    fs::create_directories(folder);
    std::ofstream(folder / "config.ini", std::ios::trunc) << "[display]\nWidth=1024 ; the player's\n";
    fs::remove(folder / "Shaders");
    fs::create_directory_symlink("/nowhere/Shaders", folder / "Shaders");
    Capture("chown -hR " + ShellQuote(install().user) + " " + ShellQuote(folder.string()));
    LauncherRun run = StartWithoutDisplay(install(), {});
    EXPECT_NE(run.output.find("no display to open a window on"), std::string::npos) << run.output;
    EXPECT_EQ(e2e::ReadFile(folder / "config.ini"), "[display]\nWidth=1024 ; the player's\n") << "the player's settings were overwritten";
    EXPECT_EQ(LinkTarget(folder / "Shaders"), "/usr/share/games/glimmerfen/Shaders") << "the shaders do not follow the install";

    // An absolute XDG_DATA_HOME is the base, whatever it holds; a relative one is ignored.
    const std::string odd = home + "/data home/$(touch pwned) ;`touch pwned`";
    run = StartWithoutDisplay(install(), {"XDG_DATA_HOME=" + odd});
    EXPECT_TRUE(fs::is_regular_file(odd + "/glimmerfen/config.ini")) << run.output;
    EXPECT_TRUE(fs::is_symlink(odd + "/glimmerfen/Shaders")) << run.output;
    EXPECT_FALSE(fs::exists(home + "/pwned")) << "the launcher ran part of XDG_DATA_HOME as a command";
    fs::remove_all(folder);
    run = StartWithoutDisplay(install(), {"XDG_DATA_HOME=relative/data"});
    EXPECT_FALSE(fs::exists(home + "/relative")) << "a relative XDG_DATA_HOME was used";
    EXPECT_TRUE(fs::is_regular_file(folder / "config.ini")) << "a relative XDG_DATA_HOME did not fall back to ~/.local/share:\n"
                                                            << run.output;
}

TEST_F(DebianPackage, PurgeLeavesNoFileOfThePackageBehind)
{
    ASSERT_TRUE(install().installed) << "not installed:\n" << install().installLog;
    const std::vector<std::string> files = install().packageFiles;
    install().Purge();
    ASSERT_EQ(install().purgeStatus, 0) << "apt-get purge failed:\n" << install().purgeLog;
    const std::string status = PackageStatus();
    EXPECT_TRUE(status.empty() || status == "not-installed") << "dpkg still knows glimmerfen after the purge: " << status;
    for (const std::string& listed : files) {
        const std::string file = fs::path(listed).lexically_normal().string();   // dpkg lists "/." too
        EXPECT_TRUE(file == "/" || install().pathsBefore.count(file) || !fs::exists(fs::symlink_status(file)))
            << file << " is still there after the purge";
    }
    const std::set<std::string> after = SystemPaths();
    std::vector<std::string> left;
    std::set_difference(after.begin(), after.end(), install().pathsBefore.begin(), install().pathsBefore.end(),
                        std::back_inserter(left));
    EXPECT_TRUE(left.empty()) << "the install and purge left " << left.size() << " paths behind, among them "
                              << (left.empty() ? "" : left.front());
}

} // namespace
