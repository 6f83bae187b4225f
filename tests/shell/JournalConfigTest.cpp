// The [journal] keys as a player writes them: docs/journal.md's examples, copied as they stand,
// record and replay; a name that is config.ini by any spelling never touches the settings; a
// name that is no text ends the run with the error box. Runs in a folder of its own, since the
// examples' names are relative.
#include "shell/Text.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/ReadFile.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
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

} // namespace
