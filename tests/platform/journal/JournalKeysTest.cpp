// The [journal] keys as a player writes them: docs/journal.md's examples, copied as they stand,
// record and replay; a name that is the settings file by any spelling never touches it; a name
// that is no text, or longer than any name, ends the run with the error box, and a long one is
// used whole; the keys of a replay change nothing of a game. Runs in a folder of its own, since
// the examples' names are relative.
#include "platform/headless/HeadlessProgram.h"
#include "platform/journal/JournalSettings.h"
#include "shell/Text.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/ReadFile.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#ifndef GLIMMERFEN_SOURCE_DIR
#define GLIMMERFEN_SOURCE_DIR "."
#endif

namespace {

namespace fs = std::filesystem;

// A fresh folder as the working folder for the test's life.
class InAFolderOfItsOwn : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        const int process = _getpid();
#else
        const int process = getpid();
#endif
        before_ = fs::current_path();
        folder_ = fs::temp_directory_path() / ("glimmerfen-journal-config-" + std::to_string(process));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::current_path(folder_);
    }
    void TearDown() override
    {
        fs::current_path(before_);
        fs::remove_all(folder_);
    }
    fs::path before_, folder_;
};

// The ```ini blocks of the journal page's section on watching a session, as they stand.
std::vector<std::string> ReadmeJournalExamples()
{
    const std::string readme = ReadFile(fs::path(GLIMMERFEN_SOURCE_DIR) / "docs/journal.md");
    std::vector<std::string> blocks;
    for (const char* heading : {"## Watching a session"}) {
        const size_t section = readme.find(heading);
        if (section == std::string::npos)
            continue;
        const size_t end = readme.find("\n#", section + 4);
        const std::string text = readme.substr(section, end - section);
        const std::regex block("```ini\n([^`]*)```");
        for (std::sregex_iterator it(text.begin(), text.end(), block), last; it != last; ++it)
            blocks.push_back((*it)[1]);
    }
    return blocks;
}

const std::string kWindowConfig = "[display]\nWindowWidth=1024\nWindowHeight=768\n";

using JournalExamples = InAFolderOfItsOwn;

TEST_F(JournalExamples, TheReadmesExamplesRecordAndReplayAsWritten)
{
    std::vector<std::string> records, replays;
    for (const std::string& example : ReadmeJournalExamples())
        (example.find("Record=") != std::string::npos ? records : replays).push_back(example);
    ASSERT_GE(records.size(), 1u);
    ASSERT_GE(replays.size(), 1u);
    ASSERT_NE(records[0].find(';'), std::string::npos) << "the examples carry notes after their values";

    uint32_t recordedFrames = 0;
    {
        HeadlessRun run;
        run.Config(kWindowConfig + records[0]);
        headless::At(10).KeyDown(0x57);
        headless::At(50).KeyUp(0x57).KeyDown(0x20);
        EXPECT_EQ(run.Run(120), 0);
        recordedFrames = run.app->frameCounter;
    }
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(fs::current_path()))
        written.push_back(entry.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{"session.journal"}) << "the name without its note";

    for (const std::string& example : replays) {
        SCOPED_TRACE(example);
        HeadlessRun run;
        run.Config(example);
        headless::SetClock(5, 3);
        headless::At(2000).WindowKeyDown(0x1B);   // a paced replay holds its last frame for the player
        EXPECT_EQ(run.Run(20000), 0) << NarrowAscii(headless::ConsoleText());
        EXPECT_TRUE(headless::MessageBoxes().empty());
        EXPECT_NE(NarrowAscii(headless::ConsoleText())
                      .find("Replay: " + std::to_string(recordedFrames) + " frames, all digests match\n"),
                  std::string::npos)
            << NarrowAscii(headless::ConsoleText());
    }
}

using ConfigFileAsJournal = InAFolderOfItsOwn;

TEST_F(ConfigFileAsJournal, RecordingOverTheSettingsByAnySpellingIsRefusedAndTheyStayAsTheyWere)
{
    fs::create_directories("sub");
    struct Case {
        std::string name;
        bool refused;
    };
    std::vector<Case> cases = {
        {"config.ini", true},
        {"./config.ini", true},
        {"sub/../config.ini", true},
        {(fs::current_path() / "config.ini").string(), true},
#ifdef _WIN32
        {"CONFIG.INI", true},   // one file to Windows
        {".\\config.ini", true},
#else
        {"CONFIG.INI", false},   // another file here: recording there leaves config.ini alone
#endif
    };
    const std::string settings = kWindowConfig + "[controls]\nkJump=0x20\n";
    for (const char* link : {"hard", "symbolic"}) {
        std::ofstream("config.ini", std::ios::binary) << settings;
        std::error_code error;
        if (std::string(link) == "hard")
            fs::create_hard_link("config.ini", "hard.journal", error);
        else
            fs::create_symlink("config.ini", "symbolic.journal", error);
        if (!error)
            cases.push_back({std::string(link) + ".journal", true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream("config.ini", std::ios::binary) << settings;
        const std::string config = settings + "[journal]\nRecord=" + c.name + "\n";
        std::ofstream("config.ini", std::ios::binary | std::ios::trunc) << config;
        HeadlessRun run;
        run.Config(config);
        const int exitCode = run.Run(30);
        const std::string after = ReadFile("config.ini");
        EXPECT_TRUE(after == config) << "the settings are never cut: config.ini now holds " << after.size()
                                     << " bytes, beginning \"" << after.substr(0, 8) << "\"";
        if (c.refused) {
            EXPECT_EQ(exitCode, 2);
            ASSERT_EQ(headless::MessageBoxes().size(), 1u);
            EXPECT_EQ(NarrowAscii(headless::MessageBoxes()[0].caption), "Error");
            EXPECT_NE(NarrowAscii(headless::MessageBoxes()[0].text).find("names config.ini itself"), std::string::npos)
                << NarrowAscii(headless::MessageBoxes()[0].text);
            EXPECT_FALSE(headless::CreatedWindow().has_value());
        } else {
            EXPECT_EQ(exitCode, 0);
            EXPECT_GT(fs::file_size(c.name), 100u) << "recorded";
        }
    }
}

using UnusableJournalName = InAFolderOfItsOwn;

TEST_F(UnusableJournalName, ANameThatIsNoTextEndsTheRunWithTheErrorBoxAndCode2)
{
    // UTF-16LE with its mark, "[journal]\nRecord=a" then a lone high surrogate.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("[journal]\nRecord=a"))
        utf16 += std::string{c, '\0'};
    utf16 += std::string("\x00\xD8", 2);
    const struct {
        const char* what;
        std::string config;
    } cases[] = {
        {"Record, UTF-8 bytes ED A0 80", "[journal]\nRecord=\xED\xA0\x80.journal\n"},
        {"Replay, UTF-8 bytes ED B0 80", "[journal]\nReplay=x\xED\xB0\x80\n"},
        {"Record, UTF-16 with a lone surrogate", utf16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessRun run;
        run.Config(c.config);
        EXPECT_EQ(run.Run(30), 2);
        ASSERT_EQ(headless::MessageBoxes().size(), 1u);
        EXPECT_EQ(NarrowAscii(headless::MessageBoxes()[0].caption), "Error");
        EXPECT_NE(NarrowAscii(headless::MessageBoxes()[0].text).find("names no file that can be opened"),
                  std::string::npos)
            << NarrowAscii(headless::MessageBoxes()[0].text);
        EXPECT_FALSE(headless::CreatedWindow().has_value());
        EXPECT_TRUE(fs::is_empty(fs::current_path())) << "nothing written";
    }
}

// The headless program reads the settings it is given: those are the ones a journal must never
// be written over, and its refusals are printed with their boxes.
TEST_F(ConfigFileAsJournal, TheHeadlessProgramRefusesToRecordOverTheSettingsItIsGivenAndPrintsTheBox)
{
    const struct {
        const char* settingsFile;
        std::string keys;
        std::string box;
    } cases[] = {
        {"settings.ini", "Record=settings.ini",
         "config.ini's [journal] Record=settings.ini names settings.ini itself: recording there would overwrite the "
         "settings."},
        {"settings.ini", "Record=./sub/../settings.ini", "Record=./sub/../settings.ini names settings.ini itself"},
        {"settings.ini", "Record=" + (fs::current_path() / "settings.ini").string(), "settings.ini names settings.ini itself"},
        {"rec.journal.partial", "Record=rec.journal",
         "config.ini's [journal] Record=rec.journal is written first as rec.journal.partial, the file these settings "
         "are read from"},
        {"settings.ini", "Replay=absent.journal", "The journal absent.journal cannot be replayed: it cannot be read"},
    };
    fs::create_directories("sub");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string settings = kWindowConfig + "[journal]\n" + c.keys + "\n";
        std::ofstream(c.settingsFile, std::ios::binary) << settings;
        const headless::ProgramRun run = headless::RunProgram(c.settingsFile);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.printed.find("[message box] Error: "), std::string::npos) << run.printed;
        EXPECT_NE(run.printed.find(c.box), std::string::npos) << run.printed;
        EXPECT_EQ(ReadFile(c.settingsFile), settings) << "the settings are never cut";
        EXPECT_FALSE(fs::exists("rec.journal"));
        fs::remove(c.settingsFile);
    }
}

using LongJournalName = InAFolderOfItsOwn;

// Folders of 199 characters each down to the name's last part, so that the whole name is `units`
// UTF-16 units long: a name no system cuts into parts it refuses.
std::string NameOfLength(size_t units, const std::string& last)
{
    std::string name;
    while (name.size() + 200 + last.size() <= units)
        name += std::string(199, 'd') + "/";
    name += std::string(units - name.size() - last.size(), 'e') + last;
    return name;
}

TEST_F(LongJournalName, ALongNameIsUsedWholeAndOneLongerThanAnyNameIsRefused)
{
#ifndef _WIN32
    const char* const kSays = "recording to ";
#else
    const char* const kSays = "cannot write ";
#endif
    // U+1F600, one character in two UTF-16 units, lying across the 1,023rd and 1,024th.
    const std::string acrossTheOldLimit = NameOfLength(1022, "") + "\xF0\x9F\x98\x80.journal";
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"4,027 characters", NameOfLength(4027, ".journal")},
        {"a character across unit 1,024", acrossTheOldLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path(std::u8string(c.name.begin(), c.name.end()));
#ifndef _WIN32
        fs::create_directories(path.parent_path());
#endif
        HeadlessRun run;
        run.Config(kWindowConfig + "[journal]\nRecord=" + c.name + "\n");
        EXPECT_EQ(run.Run(30), 0);
        EXPECT_TRUE(headless::MessageBoxes().empty()) << NarrowAscii(headless::MessageBoxes()[0].text);
        // Windows opens no path this long without its long-path prefix: there the console says it
        // cannot write the journal, under its whole name.
        EXPECT_NE(NarrowAscii(headless::ConsoleText()).find("Journal: " + std::string(kSays) + NarrowAscii(path.u16string())),
                  std::string::npos)
            << NarrowAscii(headless::ConsoleText());
#ifndef _WIN32
        EXPECT_GT(fs::file_size(path), 100u) << "recorded under the whole name";
        size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(fs::current_path()))
            files += entry.is_regular_file();
        EXPECT_EQ(files, 1u) << "and nowhere else";
        fs::remove_all(fs::current_path() / *path.begin());
#endif
    }

    HeadlessRun run;
    run.Config("[journal]\nRecord=" + std::string(kLongestJournalName + 1, 'x') + "\n");
    EXPECT_EQ(run.Run(30), 2);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(NarrowAscii(headless::MessageBoxes()[0].text),
              "config.ini's [journal] Record= is longer than any file name can be (over 32767 characters): name a "
              "file with a shorter path.");
    EXPECT_TRUE(fs::is_empty(fs::current_path())) << "nothing written";
}

// Pace=, Stop= and Hold= belong to a replay: without Replay= they are not even read, so a key
// left over from one changes nothing of a game or of a recording.
TEST(JournalSettings, OnlyAReplayReadsPaceStopAndHold)
{
    const struct {
        const char* what;
        std::map<std::u16string, std::u16string> keys;
        std::vector<std::u16string> read;
    } cases[] = {
        {"a game", {{u"Pace", u"3"}, {u"Stop", u"x"}, {u"Hold", u"1"}}, {u"Record", u"Replay"}},
        {"a recording", {{u"Record", u"a.journal"}, {u"Pace", u"3"}}, {u"Record", u"Replay"}},
        {"a replay", {{u"Replay", u"a.journal"}}, {u"Record", u"Replay", u"Pace", u"Stop", u"Hold"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::u16string> read;
        JournalSettings settings;
        std::u16string error;
        EXPECT_TRUE(ReadJournalSettings(
            [&](const char16_t* key) -> std::optional<std::u16string> {
                read.push_back(key);
                const auto found = c.keys.find(key);
                return found == c.keys.end() ? u"" : found->second;
            },
            settings, error))
            << NarrowAscii(error);
        EXPECT_EQ(read, c.read);
    }
}

using LeftOverReplayKeys = InAFolderOfItsOwn;

TEST_F(LeftOverReplayKeys, ChangeNothingOfAGameOrARecording)
{
    for (const char* keys : {"Pace=3\nStop=x\nHold=2\n", "Record=session.journal\nPace=3\nStop=-1\n"}) {
        SCOPED_TRACE(keys);
        HeadlessRun run;
        run.Config(kWindowConfig + "[journal]\n" + std::string(keys));
        EXPECT_EQ(run.Run(30), 0);
        EXPECT_EQ(run.app->frameCounter, 31u);
        EXPECT_TRUE(headless::MessageBoxes().empty());
    }
    EXPECT_GT(fs::file_size("session.journal"), 100u);
}

} // namespace
