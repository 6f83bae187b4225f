// The session journal: a recorded run replays with every digest matching, a changed journal is
// caught, a bad one is refused before anything happens, and a record that cannot be written
// leaves the game running and a journal that still replays.
#include "platform/journal/JournalFormat.h"
#include "shell/Text.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempPath.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#ifdef _WIN32
#include <process.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace journal;


// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed at the
// end of the statement and a replay can open the file straight away.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

const std::string kSessionConfig = "[display]\nWindowWidth=1024\nWindowHeight=768\n[game]\nCameraWobble=1\n";

// A scripted run: keys, mouse, wheel, a jump, R, F7, the followed object stepped, a controller
// plugged in and unplugged, a focus loss, uneven frame times and changing system figures.
void ScriptAMinute()
{
    // The first reading is 16 ms and each frame adds 17. Every seventh frame is then set up to 4
    // ms late: frame 7 reads 16 + 119 + 2 = 137 where the even step gives 135. The extra stays
    // below 17, so such a reading never reaches the even reading of the next frame.
    headless::SetClock(16, 17);
    for (int frame = 0; frame < 600; frame += 7)
        headless::SetClockAt(frame, 16 + frame * 17 + (frame % 5));
    ControllerState stick;
    stick.thumbLX = 21000;
    stick.thumbRY = -15000;
    stick.buttons = 0x1000;   // A
    // W goes down on frame 20, the first input of the script. The test that turns W into S expects
    // the digests to part on exactly this frame, so moving this line means changing that
    // expectation too.
    headless::At(20).KeyDown(0x57).Mouse(0, 40, -10);
    headless::At(60).KeyDown(0xA0).Mouse(0x0001, -90, 25).Mouse(0, 0, 0, 120);
    headless::At(90).KeyDown(0x20).Mouse(0x0002);
    // Keys reach the game by two routes: KeyDown and KeyUp arrive as raw input reports,
    // WindowKeyDown as a window message. The script uses both so that both kinds of record end up
    // in the journal.
    headless::At(95).KeyUp(0x20).WindowKeyDown(0x76);
    headless::At(150).KeyUp(0x57).KeyUp(0xA0).WindowKeyDown(0xBE);
    headless::At(200).Controller(0, stick).ControllerReport();
    headless::At(260).Controller(0, std::nullopt).ControllerReport();
    // The script never releases A, so the focus is lost while a key is held down.
    headless::At(300).KeyDown(0x41).FocusLost();
    headless::At(340).WindowKeyDown(0x52).OtherWindowMessage();
    // The last scripted input is on frame 400, inside the default recording of 480. A recording
    // that ends at frame 240 gets the controller plugged in but not its removal, nor anything
    // later.
    headless::At(400).KeyDown(0x44).Mouse(0x0004, 300, 120);
}

// Each figure is worked out from the frame number alone, so a recording gets the same values every
// time. The working set goes round in 13 steps of 4096 bytes: frame 14 gives 52428800 + 4096.
// Replay does not install this hook, so the recorded figures have to come from the journal.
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
    // The hook holds a share of the vector, so it stays valid for as long as either the run or the
    // caller still needs it.
    auto trace = std::make_shared<std::vector<float>>();
    run.AfterPump([trace](App& app, int) {
        for (const auto& object : app.simulation.sceneObjects) {
            // The matrix is kept in a local because the insert below takes pointers to its 16
            // floats.
            const Mat4 m = object->worldMatrix();
            trace->insert(trace->end(), &m.m[0][0], &m.m[0][0] + 16);
        }
        // One float closes each frame's block, which makes a block 16 floats per object plus 1.
        // Tests that step through the trace frame by frame depend on this fixed layout.
        trace->push_back(app.input.mouse.totalX);
    });
    return trace;
}

// What a recording leaves for comparison: the journal on disk, which the calling test removes, and
// the poses as they were seen live.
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

// The tests expect exit code 0 when all replayed digests match, even if the replay was stopped
// early, and 3 when they differ.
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
    // moreKeys goes at the very end so that its lines fall in the [journal] section; "Hold=1\n"
    // would mean something else under another heading.
    run.Config("[display]\nWindowWidth=640\n[journal]\nReplay=" + journal.string() + "\nPace=max\n" + moreKeys);
    headless::SetClock(5, 3);
    // S and a hard mouse move to the left work against the recorded W. If live input leaked into
    // the replay, the poses and the mouse total would part from the recording.
    headless::At(30).KeyDown(0x53).Mouse(0, -500, 500);
    headless::At(31).WindowKeyDown(0x52);
    // Adds the test's own live events to the ones above. It has to come before Run, which plays
    // the whole script.
    if (live)
        live();
    const auto trace = Trace(run);
    Replayed replayed;
    // Only a ceiling, far above the 481 frames of the longest recording here, so the replay ends
    // by its own rules and not by this limit.
    replayed.exitCode = run.Run(100000);
    // Passes made while the last frame is held count as well, so this can be larger than the
    // number of recorded frames.
    replayed.frames = run.app->frameCounter;
    replayed.console = NarrowAscii(headless::ConsoleText());
    replayed.trace = *trace;
    replayed.boxes = headless::MessageBoxes();
    replayed.windowCreated = headless::CreatedWindow().has_value();
    return replayed;
}

// Takes the last "Replay: " line, without its newline, or an empty string if there is none. If the
// line has no newline the count becomes huge and substr stops at the end of the text.
std::string ReplayLine(const std::string& console)
{
    const size_t at = console.rfind("Replay: ");
    return at == std::string::npos ? "" : console.substr(at, console.find('\n', at) - at);
}

TEST(Journal, ARecordedRunReplaysThreeTimesWithEveryDigestMatching)
{
    const Recorded recorded = RecordAMinute("minute.journal");
    ASSERT_EQ(recorded.exitCode, 0);
    // Guards against a recording that wrote next to nothing, which would make the matches below
    // mean little.
    ASSERT_GT(fs::file_size(recorded.journal), 1000u);
    // Each round starts a new HeadlessRun on the same file, so anything one replay left behind, in
    // the journal or in the process, would show up in the next.
    for (int round = 0; round < 3; ++round) {
        const Replayed replayed = Replay(recorded.journal);
        EXPECT_EQ(replayed.exitCode, 0) << replayed.console;
        EXPECT_EQ(ReplayLine(replayed.console), "Replay: " + std::to_string(recorded.frames) + " frames, all digests match");
        // The same poses frame by frame, seen from outside the journal.
        ASSERT_EQ(replayed.trace.size(), recorded.trace.size());
        // Compares bits, not values: even 0.0 against -0.0 would fail. The size check before it
        // must stop the test on a mismatch, or this would read past the shorter trace.
        EXPECT_EQ(std::memcmp(replayed.trace.data(), recorded.trace.data(), recorded.trace.size() * sizeof(float)), 0);
        EXPECT_TRUE(replayed.boxes.empty());
    }
    fs::remove(recorded.journal);
}

// Rewrites a journal's records through fn (which may drop one by returning false).
std::string Rewritten(const std::string& bytes, const std::function<bool(Record&)>& fn)
{
    Journal journal;
    std::string error;
    EXPECT_TRUE(ParseJournal(bytes, journal, error)) << error;
    std::string out;
    AppendHeader(out, journal.header);
    // The record is copied, so fn may change it freely without touching the parsed journal.
    for (Record record : journal.records)
        if (fn(record))
            AppendRecord(out, record);
    return out;
}

TEST(Journal, AReplayThatGoesAnotherWaySaysFromWhichFrameAndWhat)
{
    const Recorded recorded = RecordAMinute("changed.journal", 240);
    const std::string original = ReadFile(recorded.journal);
    // Rewriting with no change must give back the same bytes. Without that, a difference found
    // below could come from the rewriting and not from the change made on purpose.
    EXPECT_EQ(Rewritten(original, [](Record&) { return true; }), original) << "the format reads back what it wrote";

    struct Case {
        const char* what;
        std::function<bool(Record&)> change;
        std::string line;
    };
    // Counts clock readings across the calls of the second case, which drops the hundredth. It
    // works because that case goes through Rewritten only once.
    int clocks = 0;
    const Case cases[] = {
        {"W read as S: the player walks the other way",
         [](Record& record) {
             // Both W reports are changed, the press on frame 20 and the release on 150, so S is
             // pressed and let go in its place. Other kinds of record give a null pointer and pass
             // through as they are.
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
        // rfind from position 0 tests whether the line starts with the expected text. The second
        // case uses this to leave the frame number open.
        EXPECT_EQ(ReplayLine(replayed.console).rfind(c.line, 0), 0u) << ReplayLine(replayed.console);
        fs::remove(changed);
    }
    fs::remove(recorded.journal);
}

TEST(Journal, EscapeOrClosingTheWindowStopsAReplayOrEndsAHeldOne)
{
    const Recorded recorded = RecordAMinute("stopped.journal", 240);
    // The recording has 241 frames, so an event on pump 50 comes in the middle of the replay.
    // Stopping there still gives exit code 0, since the frames played so far matched.
    for (auto stop : {std::function<void()>([] { headless::At(50).WindowKeyDown(0x1B); }),
                      std::function<void()>([] { headless::At(50).DestroyWindow(); })}) {
        const Replayed replayed = Replay(recorded.journal, stop);
        EXPECT_EQ(replayed.exitCode, 0);
        EXPECT_EQ(ReplayLine(replayed.console).rfind("Replay: stopped after ", 0), 0u) << replayed.console;
        EXPECT_NE(replayed.console.find(" of " + std::to_string(recorded.frames) + " frames, all digests match"),
                  std::string::npos);
    }

    // Held, the last frame stays as it was (nothing moves, no input counts) until Escape.
    const Replayed held = Replay(recorded.journal, [] { headless::At(400).WindowKeyDown(0x1B); }, "Hold=1\n");
    EXPECT_EQ(held.exitCode, 0);
    EXPECT_EQ(ReplayLine(held.console), "Replay: " + std::to_string(recorded.frames) + " frames, all digests match");
    EXPECT_NE(held.console.find("Journal: the replay holds its last frame; Escape ends it.\n"), std::string::npos);
    EXPECT_GT(held.frames, 390u);
    // Assumes the same number of objects in every frame, which makes all blocks equally long.
    const size_t perFrame = recorded.trace.size() / recorded.frames;
    // The loop below reads blocks up to number 389, so the trace must be at least that long.
    ASSERT_GT(held.trace.size(), 390 * perFrame);
    EXPECT_EQ(std::memcmp(held.trace.data(), recorded.trace.data(), recorded.trace.size() * sizeof(float)), 0);
    // The first held pass shows the state the last recorded frame left behind.
    const float* last = held.trace.data() + recorded.trace.size();
    // Block 241 is the reference itself, so the comparison starts at 242.
    for (size_t frame = recorded.frames + 1; frame < 390; ++frame)
        ASSERT_EQ(std::memcmp(held.trace.data() + frame * perFrame, last, perFrame * sizeof(float)), 0) << frame;
    fs::remove(recorded.journal);
}

// A small valid journal: the header and one frame.
std::string SmallJournal(const std::string& version = "0.1.0", const std::string& config = "[game]\nDebug=0\n")
{
    std::string bytes;
    AppendHeader(bytes, Header{version, config});
    AppendRecord(bytes, ClockReading{16});
    AppendRecord(bytes, MessageReading{true, MessageKind::RawInput, 0});
    AppendRecord(bytes, FrameEndReading{0, {}});
    return bytes;
}

TEST(JournalFormat, EveryFaultIsRefusedWithWhatAndWhere)
{
    const std::string good = SmallJournal();
    const size_t records = good.size() - (3 + 8) - (3 + 6) - (3 + 4 + 8 * kDigestParts);
    const size_t messageRecord = records + 3 + 8;
    const auto patched = [&](size_t at, std::initializer_list<unsigned char> with) {
        std::string bytes = good;
        for (unsigned char b : with)
            bytes[at++] = static_cast<char>(b);
        return bytes;
    };
    std::string unendedFrame = good;
    AppendRecord(unendedFrame, ClockReading{33});
    std::string headerOnly;
    AppendHeader(headerOnly, Header{"0.1.0", ""});
    std::string frameOutOfOrder;
    AppendHeader(frameOutOfOrder, Header{"0.1.0", ""});
    AppendRecord(frameOutOfOrder, FrameEndReading{4, {}});

    const struct {
        const char* what;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"empty", "", "it is not a Glimmerfen journal (no journal mark at byte 0)"},
        {"wrong mark", patched(0, {'X'}), "it is not a Glimmerfen journal"},
        {"another format version", patched(8, {1, 0}), "its format version is 1; this program reads version 3"},
        {"header cut", good.substr(0, 14), "it is truncated at byte 14, inside the program's version"},
        {"config longer than the file", patched(17, {0xFF, 0xFF, 0, 0}),
         "its config.ini text at byte 21 claims 65535 bytes; only"},
        {"config changed after recording", patched(22, {'x'}), "does not match the checksum recorded with it"},
        {"unknown kind", patched(records, {0xEE}), "it has a corrupt record at byte " + std::to_string(records) + ": unknown kind 238"},
        {"kind of another size", patched(records + 1, {3, 0}),
         "corrupt record at byte " + std::to_string(records) + ": a clock reading takes 8 bytes, this one claims 3"},
        {"record larger than the file", patched(records + 1, {0xFF, 0xFF}),
         "corrupt record at byte " + std::to_string(records) + ": a clock reading takes 8 bytes, this one claims 65535"},
        {"value out of range", patched(messageRecord + 3, {7}), "a message from the queue with a value out of range"},
        {"cut inside a record", good.substr(0, good.size() - 5),
         "it is truncated at byte " + std::to_string(good.size() - 5) + ", inside the end of a frame"},
        {"cut inside a record's head", good.substr(0, records + 2), "inside a record's head"},
        {"a frame without its end", unendedFrame, "frame 1, begun at byte " + std::to_string(good.size()) + ", has no end"},
        {"no frame at all", headerOnly, "it holds no whole frame"},
        {"frames out of order", frameOutOfOrder, "frame 4 ends where frame 0 should"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Journal journal;
        journal.frames = 99;
        std::string error;
        EXPECT_FALSE(ParseJournal(c.bytes, journal, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(journal.frames, 99u) << "nothing changed on a refusal";
    }
    Journal journal;
    std::string error;
    ASSERT_TRUE(ParseJournal(good, journal, error)) << error;
    EXPECT_EQ(journal.frames, 1u);
    EXPECT_EQ(journal.records.size(), 3u);
    EXPECT_EQ(journal.header.configText, "[game]\nDebug=0\n");
}

TEST(Journal, ABadJournalOrBothKeysEndTheRunBeforeAnythingWithCode2)
{
    const fs::path bad = TempPath("bad.journal");
    const std::string truncated = SmallJournal().substr(0, 40);
    WriteFile(bad, truncated);
    const fs::path otherVersion = TempPath("other-version.journal");
    // This journal is well formed and differs only in the program version it names, so it is
    // refused for the version alone.
    WriteFile(otherVersion, SmallJournal("0.0.9"));
    const struct {
        const char* what;
        std::string config;
        std::string text;
    } cases[] = {
        {"truncated", "[journal]\nReplay=" + bad.string() + "\n",
         "The journal " + bad.string() + " cannot be replayed: it is truncated at byte 40"},
        {"another version", "[journal]\nReplay=" + otherVersion.string() + "\n",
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
        // Exactly one box per refusal. In the case with both keys the Replay file is truncated
        // too, yet the text must be about the keys, so that check has to win over the journal's
        // own fault.
        ASSERT_EQ(headless::MessageBoxes().size(), 1u);
        EXPECT_EQ(NarrowAscii(headless::MessageBoxes()[0].caption), "Error");
        EXPECT_NE(NarrowAscii(headless::MessageBoxes()[0].text).find(c.text), std::string::npos)
            << NarrowAscii(headless::MessageBoxes()[0].text);
        EXPECT_FALSE(headless::CreatedWindow().has_value()) << "nothing of the game started";
        EXPECT_EQ(run.app->frameCounter, 0u);
    }
    EXPECT_EQ(ReadFile(bad), truncated) << "the journal is left as it was";
    // The refusal has to come before the Record file is opened, or an empty journal would be left
    // here.
    EXPECT_FALSE(fs::exists(TempPath("new.journal")));
    fs::remove(bad);
    fs::remove(otherVersion);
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
#ifndef _WIN32
    unwritable.push_back({"/dev/full", "Journal: recording to /dev/full\nJournal: writing /dev/full failed (No space "
                                       "left on device); the game goes on, and the journal keeps the 0 whole frames "
                                       "written before.\n"});
#endif
    for (const auto& c : unwritable) {
        SCOPED_TRACE(c.target);
        HeadlessRun run;
        run.Config("[journal]\nRecord=" + c.target + "\n");
        EXPECT_EQ(run.Run(120), 0);
        EXPECT_EQ(run.app->frameCounter, 121u) << "the game went on";
        EXPECT_EQ(NarrowAscii(headless::ConsoleText()), c.lines);
    }

#ifndef _WIN32
    // A disk that fills up during the run: the file size limit stands in for it.
    const fs::path journal = TempPath("full-disk.journal");
    struct rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    auto previousSignal = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = before;
    limit.rlim_cur = 60000;
    setrlimit(RLIMIT_FSIZE, &limit);
    HeadlessRun run;
    run.Config(kSessionConfig + "[journal]\nRecord=" + journal.string() + "\n");
    ScriptAMinute();
    const int exitCode = run.Run(480);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previousSignal);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(run.app->frameCounter, 481u);
    const std::string console = NarrowAscii(headless::ConsoleText());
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
