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
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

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
                             "share/icons/hicolor/256x256/apps/glimmerfen.png", "share/doc/glimmerfen/LICENSE",
                             "share/doc/glimmerfen/README.txt"})
        EXPECT_TRUE(fs::is_regular_file(tarball().dir / file)) << file << " is not in the tarball";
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
