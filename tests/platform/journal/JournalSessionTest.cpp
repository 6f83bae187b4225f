// The session journal: a recorded run replays with every digest matching, a changed journal is
// caught, a damaged or bad one is refused before anything happens, a recording takes the old
// journal's place only once it holds a frame, and a record that cannot be written leaves the game
// running and a journal that still replays.
#include "platform/journal/JournalFormat.h"
#include "shell/Text.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempPath.h"
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace journal;


void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

const std::string kSessionConfig = "[display]\nWindowWidth=1024\nWindowHeight=768\n[game]\nCameraWobble=1\n";

// A scripted run: keys, mouse, wheel, a jump, R, F7, the followed object stepped, a controller
// plugged in and unplugged, a focus loss, uneven frame times and changing system figures.
void ScriptAMinute()
{
    headless::SetClock(16, 17);
    for (int frame = 0; frame < 600; frame += 7)
        headless::SetClockAt(frame, 16 + frame * 17 + (frame % 5));
    ControllerState stick;
    stick.thumbLX = 21000;
    stick.thumbRY = -15000;
    stick.buttons = 0x1000;   // A
    headless::At(20).KeyDown(0x57).Mouse(0, 40, -10);
    headless::At(60).KeyDown(0xA0).Mouse(0x0001, -90, 25).Mouse(0, 0, 0, 120);
    headless::At(90).KeyDown(0x20).Mouse(0x0002);
    headless::At(95).KeyUp(0x20).WindowKeyDown(0x76);
    headless::At(150).KeyUp(0x57).KeyUp(0xA0).WindowKeyDown(0xBE);
    headless::At(200).Controller(0, stick).ControllerReport();
    headless::At(260).Controller(0, std::nullopt).ControllerReport();
    headless::At(300).KeyDown(0x41).FocusLost();
    headless::At(340).WindowKeyDown(0x52).OtherWindowMessage();
    headless::At(400).KeyDown(0x44).Mouse(0x0004, 300, 120);
}

void SetSystemFigures(int frame)
{
    headless::System().tickCountMs = 1000000 + static_cast<uint64_t>(frame) * 16;
    headless::System().processUser = static_cast<uint64_t>(frame) * 1700;
    headless::System().workingSetBytes = 52428800 + static_cast<uint32_t>(frame % 13) * 4096;
}

// Every body's pose and the mouse total once each frame's pump is done, as a second opinion
// beside the digests (a replay's pump ends where the recorded one ended).
std::shared_ptr<std::vector<float>> Trace(HeadlessRun& run)
{
    auto trace = std::make_shared<std::vector<float>>();
    run.AfterPump([trace](App& app, int) {
        for (const auto& object : app.simulation.sceneObjects) {
            const Mat4 m = object->worldMatrix();
            trace->insert(trace->end(), &m.m[0][0], &m.m[0][0] + 16);
        }
        trace->push_back(app.input.mouse.totalX);
    });
    return trace;
}

struct Recorded {
    fs::path journal;
    int exitCode = 0;
    uint32_t frames = 0;
    std::vector<float> trace;
};

Recorded RecordAMinute(const std::string& name, int lastFrame = 480)
{
    Recorded recorded;
    recorded.journal = TempPath(name);
    HeadlessRun run;
    run.Config(kSessionConfig + "[journal]\nRecord=" + recorded.journal.string() + "\n");
    ScriptAMinute();
    headless::SetFrameHook(&SetSystemFigures);
    const auto trace = Trace(run);
    recorded.exitCode = run.Run(lastFrame);
    recorded.frames = run.app->frameCounter;
    recorded.trace = *trace;
    return recorded;
}

struct Replayed {
    int exitCode = 0;
    std::string console;
    std::vector<float> trace;
    std::vector<headless::MessageBoxRecord> boxes;
    bool windowCreated = false;
    uint32_t frames = 0;
};

// A replay on a machine that would read quite differently: another config on disk, other
// keys pressed, another clock. None of it may reach the program.
Replayed Replay(const fs::path& journal, std::function<void()> live = {}, const std::string& moreKeys = "")
{
    HeadlessRun run;
    run.Config("[display]\nWindowWidth=640\n[journal]\nReplay=" + journal.string() + "\nPace=max\n" + moreKeys);
    headless::SetClock(5, 3);
    headless::At(30).KeyDown(0x53).Mouse(0, -500, 500);
    headless::At(31).WindowKeyDown(0x52);
    if (live)
        live();
    const auto trace = Trace(run);
    Replayed replayed;
    replayed.exitCode = run.Run(100000);
    replayed.frames = run.app->frameCounter;
    replayed.console = NarrowAscii(headless::ConsoleText());
    replayed.trace = *trace;
    replayed.boxes = headless::MessageBoxes();
    replayed.windowCreated = headless::CreatedWindow().has_value();
    return replayed;
}

std::string ReplayLine(const std::string& console)
{
    const size_t at = console.rfind("Replay: ");
    return at == std::string::npos ? "" : console.substr(at, console.find('\n', at) - at);
}

TEST(Journal, ARecordedRunReplaysThreeTimesWithEveryDigestMatching)
{
    const Recorded recorded = RecordAMinute("minute.journal");
    ASSERT_EQ(recorded.exitCode, 0);
    ASSERT_GT(fs::file_size(recorded.journal), 1000u);
    for (int round = 0; round < 3; ++round) {
        const Replayed replayed = Replay(recorded.journal);
        EXPECT_EQ(replayed.exitCode, 0) << replayed.console;
        EXPECT_EQ(ReplayLine(replayed.console), "Replay: " + std::to_string(recorded.frames) + " frames, all digests match");
        // The same poses frame by frame, seen from outside the journal.
        ASSERT_EQ(replayed.trace.size(), recorded.trace.size());
        EXPECT_EQ(std::memcmp(replayed.trace.data(), recorded.trace.data(), recorded.trace.size() * sizeof(float)), 0);
        EXPECT_TRUE(replayed.boxes.empty());
    }
    fs::remove(recorded.journal);
}

// Rewrites a journal's records through fn (which may drop one by returning false), as a
// program that went another way would have written them: checks and all.
std::string Rewritten(const std::string& bytes, const std::function<bool(Record&)>& fn)
{
    Journal journal;
    std::string error;
    EXPECT_TRUE(ParseJournal(bytes, journal, error)) << error;
    std::vector<Record> records;
    for (Record record : journal.records)
        if (fn(record))
            records.push_back(record);
    return EncodeJournal(journal.header, records);
}

TEST(Journal, AReplayThatGoesAnotherWaySaysFromWhichFrameAndWhat)
{
    const Recorded recorded = RecordAMinute("changed.journal", 240);
    const std::string original = ReadFile(recorded.journal);
    EXPECT_EQ(Rewritten(original, [](Record&) { return true; }), original) << "the format reads back what it wrote";

    struct Case {
        const char* what;
        std::function<bool(Record&)> change;
        std::string line;
    };
    int clocks = 0;
    const Case cases[] = {
        {"W read as S: the player walks the other way",
         [](Record& record) {
             auto* raw = std::get_if<RawInputReading>(&record);
             if (raw && raw->report.keyboard.virtualKey == 0x57)
                 raw->report.keyboard.virtualKey = 0x53;
             return true;
         },
         "Replay: digests differ from frame 20 (player, the camera, the buttons and sticks)"},
        {"one clock reading gone",
         [&clocks](Record& record) { return !(std::holds_alternative<ClockReading>(record) && ++clocks == 100); },
         "Replay: digests differ from frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path changed = TempPath("changed-copy.journal");
        WriteFile(changed, Rewritten(original, c.change));
        const Replayed replayed = Replay(changed);
        EXPECT_EQ(replayed.exitCode, 3);
        EXPECT_EQ(ReplayLine(replayed.console).rfind(c.line, 0), 0u) << ReplayLine(replayed.console);
        fs::remove(changed);
    }
    fs::remove(recorded.journal);
}

TEST(Journal, EscapeOrClosingTheWindowEndsAReplayEarlyWithAVerdictOfItsOwnOrEndsAHeldOne)
{
    const Recorded recorded = RecordAMinute("stopped.journal", 240);
    for (auto stop : {std::function<void()>([] { headless::At(50).WindowKeyDown(0x1B); }),
                      std::function<void()>([] { headless::At(50).DestroyWindow(); })}) {
        const Replayed replayed = Replay(recorded.journal, stop);
        EXPECT_EQ(replayed.exitCode, 4) << "not what a played-out replay says";
        EXPECT_EQ(ReplayLine(replayed.console),
                  "Replay: ended early, after 50 of " + std::to_string(recorded.frames) +
                      " frames; those frames' digests match")
            << replayed.console;
    }

    // Held, the last frame stays as it was (nothing moves, no input counts) until Escape.
    // What this machine reads while the replay holds is not in the journal, so none of it comes:
    // a pad plugged in with its stick pushed and A down, the mouse moved, a key held.
    const Replayed held = Replay(recorded.journal, [] {
        ControllerState pushed;
        pushed.thumbLX = 32767;
        pushed.thumbLY = 32767;
        pushed.buttons = 0x1000;   // A
        headless::At(300).Controller(0, pushed).Mouse(0, 300, 300).KeyDown(0x57);
        headless::At(400).WindowKeyDown(0x1B);
    }, "Hold=1\n");
    EXPECT_EQ(held.exitCode, 0);
    EXPECT_EQ(ReplayLine(held.console), "Replay: " + std::to_string(recorded.frames) + " frames, all digests match");
    EXPECT_NE(held.console.find("Journal: the replay holds its last frame; Escape ends it.\n"), std::string::npos);
    EXPECT_GT(held.frames, 390u);
    const size_t perFrame = recorded.trace.size() / recorded.frames;
    ASSERT_GT(held.trace.size(), 390 * perFrame);
    EXPECT_EQ(std::memcmp(held.trace.data(), recorded.trace.data(), recorded.trace.size() * sizeof(float)), 0);
    // The first held pass shows the state the last recorded frame left behind.
    const float* last = held.trace.data() + recorded.trace.size();
    for (size_t frame = recorded.frames + 1; frame < 390; ++frame)
        ASSERT_EQ(std::memcmp(held.trace.data() + frame * perFrame, last, perFrame * sizeof(float)), 0) << frame;
    fs::remove(recorded.journal);
}

// A small valid journal: the header and one frame.
std::string SmallJournal(const std::string& version = "0.1.0", const std::string& config = "[game]\nDebug=0\n")
{
    return EncodeJournal(Header{version, config}, {ClockReading{16}, MessageReading{true, MessageKind::RawInput, 0},
                                                   FrameEndReading{0, {}}});
}

// A header and one frame of these record bytes, checks and all: what a writer that does not
// follow the format would leave.
std::string WithFrame(const std::string& records)
{
    std::string bytes;
    AppendHeader(bytes, Header{"0.1.0", ""});
    AppendFrame(bytes, records);
    return bytes;
}

std::string Encoded(std::initializer_list<Record> records)
{
    std::string bytes;
    for (const Record& record : records)
        AppendRecord(bytes, record);
    return bytes;
}

TEST(JournalFormat, TheChecksAreCrc32c)
{
    EXPECT_EQ(Crc32c("123456789", 9), 0xE3069283u);   // the check value every CRC-32C gives
    EXPECT_EQ(Crc32c("56789", 5, Crc32c("1234", 4)), 0xE3069283u);
}

TEST(JournalFormat, EveryFaultIsRefusedWithWhatAndWhere)
{
    const std::string good = SmallJournal();
    // The header's 8 + 2 + 4 bytes, its texts (2 + 5 + 4 + 15) and its check; then the frame's
    // size, its records (a clock reading, a message, the frame's end) and its check.
    const size_t frame = 8 + 2 + 4 + 26 + 4;
    const size_t records = frame + 4;
    ASSERT_EQ(good.size(), records + (3 + 8) + (3 + 6) + (3 + 4 + 8 * kDigestParts) + 4);
    const auto patched = [&](size_t at, std::initializer_list<unsigned char> with) {
        std::string bytes = good;
        for (unsigned char b : with)
            bytes[at++] = static_cast<char>(b);
        return bytes;
    };
    const std::string end0 = Encoded({FrameEndReading{0, {}}});
    const std::string clock = Encoded({ClockReading{16}});
    std::string unknownKind = clock + end0;
    unknownKind[0] = static_cast<char>(0xEE);
    std::string otherSize = clock + end0;
    otherSize[1] = 3;
    std::string outOfRange = Encoded({MessageReading{true, MessageKind::RawInput, 0}}) + end0;
    outOfRange[3] = 7;   // a bool
    std::string headerOnly;
    AppendHeader(headerOnly, Header{"0.1.0", ""});

    const struct {
        const char* what;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"empty", "", "it is not a Glimmerfen journal (no journal mark at byte 0)"},
        {"wrong mark", patched(0, {'X'}), "it is not a Glimmerfen journal"},
        {"an earlier format version", patched(8, {2, 0}),
         "it was written in format version 2 by an earlier Glimmerfen (the version at byte 8); this program reads "
         "version 4 only: record the session again"},
        {"an unknown format version", patched(8, {9, 1}),
         "its format version at byte 8 is 265, which this program does not read (it reads version 4)"},
        {"header cut", good.substr(0, 12), "it is truncated at byte 12, inside the header"},
        {"header longer than the file", patched(10, {0xFF, 0xFF, 0, 0}),
         "its header at byte 10 says it ends at byte 65552, but the file holds only 207 bytes (it is truncated or "
         "damaged)"},
        {"config changed after recording", patched(30, {'x'}),
         "its header, bytes 0 to 43, does not match the check recorded with it: the file is damaged"},
        {"a frame changed", patched(records + 3, {17}),
         "its frame 0, bytes 44 to " + std::to_string(good.size() - 1) + ", does not match the check recorded with it"},
        {"a frame's check changed", patched(good.size() - 1, {0}), "its frame 0, bytes 44 to"},
        {"cut inside a frame", good.substr(0, good.size() - 5),
         "its frame 0 at byte 44 says it ends at byte 206, but the file holds only 202 bytes (it is truncated or "
         "damaged; the whole frames before it end at byte 44)"},
        {"cut inside a frame's size", good + "\x01\x02",
         "it is truncated at byte " + std::to_string(good.size() + 2) + ": frame 1, begun at byte " +
             std::to_string(good.size()) + ", is cut short"},
        {"unknown kind", WithFrame(unknownKind), "it has a corrupt record at byte 33: unknown kind 238"},
        {"kind of another size", WithFrame(otherSize),
         "corrupt record at byte 33: a clock reading takes 8 bytes, this one claims 3"},
        {"value out of range", WithFrame(outOfRange), "a message from the queue with a value out of range"},
        {"a record past its frame", WithFrame(clock.substr(0, 6)), "a clock reading runs past the end of frame 0"},
        {"a record's head past its frame", WithFrame(clock + "\x01"), "its head runs past the end of frame 0"},
        {"records after a frame's end", WithFrame(end0 + clock), "frame 0 holds records after its end"},
        {"a frame without its end", WithFrame(clock), "frame 0 has no end"},
        {"no frame at all", headerOnly, "it holds no whole frame"},
        {"frames out of order", WithFrame(Encoded({FrameEndReading{4, {}}})), "frame 4 ends where frame 0 should"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Journal journal;
        journal.frames = 99;
        std::string error;
        EXPECT_FALSE(ParseJournal(c.bytes, journal, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(journal.frames, 99u) << "nothing changed on a refusal";
        EXPECT_TRUE(journal.records.empty());
    }
    Journal journal;
    std::string error;
    ASSERT_TRUE(ParseJournal(good, journal, error)) << error;
    EXPECT_EQ(journal.frames, 1u);
    EXPECT_EQ(journal.records.size(), 3u);
    EXPECT_EQ(journal.header.configText, "[game]\nDebug=0\n");
}

// The place of a refusal's damage, as its message names it: "bytes a to b", or "at byte a" (a
// field there, at most 8 bytes long).
std::optional<std::pair<size_t, size_t>> NamedPlace(const std::string& message)
{
    std::smatch match;
    if (std::regex_search(message, match, std::regex("bytes ([0-9]+) to ([0-9]+)")))
        return std::pair<size_t, size_t>{std::stoul(match[1]), std::stoul(match[2])};
    if (std::regex_search(message, match, std::regex("at byte ([0-9]+)")))
        return std::pair<size_t, size_t>{std::stoul(match[1]), std::stoul(match[1]) + 7};
    return std::nullopt;
}

TEST(Journal, AByteChangedAnywhereInARecordedSessionIsRefusedWithCode2AndWhere)
{
    const Recorded recorded = RecordAMinute("damaged.journal", 240);
    const std::string original = ReadFile(recorded.journal);
    ASSERT_GT(original.size(), 20000u);
    const fs::path damaged = TempPath("damaged-copy.journal");
    uint64_t random = 38;   // splitmix64, seeded: the same places every run
    const auto next = [&random] {
        uint64_t z = (random += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    int refused = 0;
    for (int place = 0; place < 1000; ++place) {
        const size_t at = next() % original.size();
        const unsigned char change = static_cast<unsigned char>(next() % 255 + 1);
        std::string bytes = original;
        bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ change);
        WriteFile(damaged, bytes);
        HeadlessRun run;
        run.Config("[journal]\nReplay=" + damaged.string() + "\nPace=max\n");
        const int exitCode = run.Run(100000);
        SCOPED_TRACE("byte " + std::to_string(at) + " changed by " + std::to_string(change));
        ASSERT_EQ(exitCode, 2) << NarrowAscii(headless::ConsoleText());
        ASSERT_EQ(headless::MessageBoxes().size(), 1u);
        const std::string text = NarrowAscii(headless::MessageBoxes()[0].text);
        EXPECT_EQ(NarrowAscii(headless::MessageBoxes()[0].caption), "Error");
        EXPECT_EQ(text.rfind("The journal " + damaged.string() + " cannot be replayed: ", 0), 0u) << text;
        const auto named = NamedPlace(text);
        ASSERT_TRUE(named.has_value()) << text;
        EXPECT_TRUE(named->first <= at && at <= named->second) << text;
        EXPECT_FALSE(headless::CreatedWindow().has_value()) << "nothing of the game started";
        refused += exitCode == 2;
    }
    EXPECT_EQ(refused, 1000);
    fs::remove(damaged);
    fs::remove(recorded.journal);
}

TEST(Journal, ABadJournalOrBothKeysEndTheRunBeforeAnythingWithCode2)
{
    const fs::path bad = TempPath("bad.journal");
    const std::string truncated = SmallJournal().substr(0, 40);
    WriteFile(bad, truncated);
    const fs::path otherVersion = TempPath("other-version.journal");
    WriteFile(otherVersion, SmallJournal("0.0.9"));
    const struct {
        const char* what;
        std::string config;
        std::string text;
    } cases[] = {
        {"truncated", "[journal]\nReplay=" + bad.string() + "\n",
         "The journal " + bad.string() + " cannot be replayed: its header at byte 10 says it ends at byte 43, but the "
         "file holds only 40 bytes (it is truncated or damaged)."},
        {"another program version", "[journal]\nReplay=" + otherVersion.string() + "\n",
         "it was recorded by Glimmerfen 0.0.9, this is 0.1.0."},
        {"missing", "[journal]\nReplay=" + TempPath("absent.journal").string() + "\n", "it cannot be read"},
        {"both keys", "[journal]\nReplay=" + bad.string() + "\nRecord=" + TempPath("new.journal").string() + "\n",
         "config.ini sets both Record and Replay in [journal]: a run either records or replays, not both."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessRun run;
        run.Config(c.config);
        EXPECT_EQ(run.Run(100), 2);
        ASSERT_EQ(headless::MessageBoxes().size(), 1u);
        EXPECT_EQ(NarrowAscii(headless::MessageBoxes()[0].caption), "Error");
        EXPECT_NE(NarrowAscii(headless::MessageBoxes()[0].text).find(c.text), std::string::npos)
            << NarrowAscii(headless::MessageBoxes()[0].text);
        EXPECT_FALSE(headless::CreatedWindow().has_value()) << "nothing of the game started";
        EXPECT_EQ(run.app->frameCounter, 0u);
    }
    EXPECT_EQ(ReadFile(bad), truncated) << "the journal is left as it was";
    EXPECT_FALSE(fs::exists(TempPath("new.journal")));
    fs::remove(bad);
    fs::remove(otherVersion);
}

// What a crash would leave at any moment of a recording: at the start of each frame's pump (a
// frame is written at its end) the journal's name holds the old journal, or the new one with
// every frame so far; the new one is written beside it first. A start that fails leaves the old
// one as it was.
TEST(Journal, ARecordingTakesTheOldJournalsPlaceOnlyOnceItHoldsAWholeFrame)
{
    const Recorded old = RecordAMinute("replaced.journal", 120);
    const std::string oldBytes = ReadFile(old.journal);
    const fs::path partial = old.journal.string() + ".partial";
    {
        HeadlessRun failing;
        failing.Config(kSessionConfig + "[journal]\nRecord=" + old.journal.string() + "\n");
        headless::FailOperation("RegisterRawDevices", static_cast<Result>(0x80070005u));
        failing.Run(100);
        EXPECT_EQ(ReadFile(old.journal), oldBytes) << "a start that failed leaves the old journal";
        EXPECT_FALSE(fs::exists(partial));
        EXPECT_NE(NarrowAscii(headless::ConsoleText())
                      .find("Journal: no frame was recorded; " + old.journal.string() + " is left as it was.\n"),
                  std::string::npos)
            << NarrowAscii(headless::ConsoleText());
    }

    HeadlessRun run;
    run.Config("[journal]\nRecord=" + old.journal.string() + "\n");
    int checked = 0;
    run.OnFrame([&](App&, int frame) {
        const std::string now = ReadFile(old.journal);
        if (frame == 0) {
            EXPECT_EQ(now, oldBytes) << "before the first frame is written";
            EXPECT_TRUE(fs::exists(partial)) << "the new journal is written beside it";
            ++checked;
            return;
        }
        Journal journal;
        std::string error;
        ASSERT_TRUE(ParseJournal(now, journal, error)) << "frame " << frame << ": " << error;
        EXPECT_EQ(journal.frames, static_cast<uint32_t>(frame)) << "every frame so far, and whole";
        EXPECT_FALSE(fs::exists(partial));
        ++checked;
    });
    EXPECT_EQ(run.Run(60), 0);
    EXPECT_EQ(checked, 61);
    Journal journal;
    std::string error;
    ASSERT_TRUE(ParseJournal(ReadFile(old.journal), journal, error)) << error;
    EXPECT_EQ(journal.frames, 61u);
    EXPECT_FALSE(fs::exists(partial));
    fs::remove(old.journal);
}

// A child process started while the recording is open (under Wine, the console the game opens
// is one, and it is started with every inheritable handle) holds no handle of it: on Windows a
// file open in another process takes no rename, and the recording would never take its place.
TEST(Journal, AChildProcessStartedDuringARecordingHoldsNoHandleOfIt)
{
    const fs::path journal = TempPath("inherited.journal");
    const fs::path partial = journal.string() + ".partial";
    HeadlessRun run;
    run.Config("[journal]\nRecord=" + journal.string() + "\n");
#ifdef _WIN32
    intptr_t child = -1;
    run.OnFrame([&](App&, int frame) {
        if (frame == 0)   // the file is open under its .partial name now
            child = _wspawnl(_P_NOWAIT, L"C:\\windows\\system32\\ping.exe", L"ping", L"-n", L"60", L"127.0.0.1",
                             nullptr);
    });
#else
    pid_t child = -1;
    run.OnFrame([&](App&, int frame) {
        if (frame != 0)
            return;
        // Until its exec the child holds every descriptor: the end of this pipe, closed by the
        // exec, says when it has got there.
        int execed[2];
        ASSERT_EQ(pipe2(execed, O_CLOEXEC), 0);
        if ((child = fork()) == 0) {
            execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(execed[1]);
        char none;
        EXPECT_EQ(read(execed[0], &none, 1), 0);
        close(execed[0]);
    });
#endif
    EXPECT_EQ(run.Run(3), 0);
    ASSERT_NE(child, -1) << "no child process was started";
#ifndef _WIN32
    const fs::path held = fs::canonical(journal);
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(child) + "/fd")) {
        std::error_code unreadable;
        EXPECT_NE(fs::read_symlink(fd.path(), unreadable), held) << "the child holds " << fd.path();
    }
#endif
    EXPECT_FALSE(fs::exists(partial)) << "the recording took its place while the child ran";
    Journal recorded;
    std::string error;
    EXPECT_TRUE(ParseJournal(ReadFile(journal), recorded, error)) << error;
    EXPECT_EQ(recorded.frames, 4u);
#ifdef _WIN32
    TerminateProcess(reinterpret_cast<HANDLE>(child), 0);
    CloseHandle(reinterpret_cast<HANDLE>(child));
#else
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
#endif
    fs::remove(journal);
}

TEST(Journal, ARecordThatCannotBeWrittenLeavesTheGameRunningAndAJournalThatReplays)
{
    // A folder that does not exist, and a disk that is full from the first byte: said once.
    struct Unwritable {
        std::string target;
        std::string lines;
    };
    std::vector<Unwritable> unwritable = {
        {TempPath("no-such-folder").string() + "/x.journal",
         "Journal: cannot write " + TempPath("no-such-folder").string() +
             "/x.journal (No such file or directory); the game goes on without it.\n"},
    };
    // A journal takes its name by a rename, which must not put a file in place of anything else.
    unwritable.push_back({fs::temp_directory_path().string(), "Journal: cannot write " + fs::temp_directory_path().string() +
                                                                  " (it is not a file); the game goes on without it.\n"});
#ifndef _WIN32
    unwritable.push_back({"/dev/full", "Journal: cannot write /dev/full (it is not a file); the game goes on without it.\n"});
#endif
    for (const auto& c : unwritable) {
        SCOPED_TRACE(c.target);
        HeadlessRun run;
        run.Config("[journal]\nRecord=" + c.target + "\n");
        EXPECT_EQ(run.Run(120), 0);
        EXPECT_EQ(run.app->frameCounter, 121u) << "the game went on";
        EXPECT_EQ(NarrowAscii(headless::ConsoleText()), c.lines);
        EXPECT_FALSE(fs::exists(c.target + ".partial"));
    }
#ifndef _WIN32
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
#endif

#ifndef _WIN32
    // A disk that is full, or fills up during the run: the file size limit stands in for it.
    const fs::path journal = TempPath("full-disk.journal");
    const auto recordWithin = [&](rlim_t bytes) {
        struct rlimit before;
        getrlimit(RLIMIT_FSIZE, &before);
        auto previousSignal = signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        HeadlessRun run;
        run.Config(kSessionConfig + "[journal]\nRecord=" + journal.string() + "\n");
        ScriptAMinute();
        const int exitCode = run.Run(480);
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, previousSignal);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(run.app->frameCounter, 481u);
        return NarrowAscii(headless::ConsoleText());
    };
    WriteFile(journal, "an older journal");
    EXPECT_NE(recordWithin(100).find("Journal: writing " + journal.string() + " failed (File too large); the game goes on, "
                                     "and " + journal.string() + " is left as it was.\n"),
              std::string::npos);
    EXPECT_EQ(ReadFile(journal), "an older journal") << "nothing was written in its place";
    EXPECT_FALSE(fs::exists(journal.string() + ".partial"));

    const std::string console = recordWithin(60000);
    EXPECT_NE(console.find("Journal: writing " + journal.string() + " failed"), std::string::npos) << console;
    ASSERT_LE(fs::file_size(journal), 60000u);

    const Replayed replayed = Replay(journal);
    EXPECT_EQ(replayed.exitCode, 0) << replayed.console;
    EXPECT_TRUE(replayed.boxes.empty());
    const std::string line = ReplayLine(replayed.console);
    EXPECT_EQ(line.rfind("Replay: ", 0), 0u);
    EXPECT_NE(line.find(" frames, all digests match"), std::string::npos) << line;
    EXPECT_EQ(line.find("Replay: 0 frames"), std::string::npos) << line;
    fs::remove(journal);
#endif
}

} // namespace
