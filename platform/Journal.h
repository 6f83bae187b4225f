#pragma once
// The session journal, as the program meets it: it starts it, hands over each frame's digest and
// asks for the verdict. How it stands in front of every backend: platform/Live.h; its format:
// platform/journal/JournalFormat.h; using it: docs/journal.md.
#include <array>
#include <cstdint>
#include <string>

// The program's state after a frame, as named parts, each hashed. A replay compares them with
// the recorded ones and names the parts that differ.
struct FrameDigest {
    static constexpr size_t kMaxParts = 16;
    uint32_t count = 0;
    std::array<uint64_t, kMaxParts> hashes{};
    std::array<const char*, kMaxParts> names{};   // static texts

    void Add(const char* name, uint64_t hash);
};

// Hashes the bytes of plain values into a part (FNV-1a, 64-bit).
uint64_t DigestBytes(const void* data, size_t size, uint64_t hash);
uint64_t DigestStart();

struct JournalStart {
    enum class Outcome { Off, Recording, Replaying, Failed } outcome = Outcome::Off;
    std::u16string message;   // Recording/Replaying: a line for the console; Failed: what is wrong and where
};

// Reads the [journal] keys of .\config.ini from the disk and begins recording or replaying.
// Nothing is written or read beyond the config file when neither key is set. A replay reads
// the whole journal now and refuses a bad one here.
JournalStart StartJournal(const char* programVersion);

// After each frame. Recording: writes the frame out; a write that fails is said once on the
// console, and the journal then ends at the last whole frame. Replaying: compares the digest.
void EndJournalFrame(const FrameDigest& digest);

// Between a replay's frames, before the next one's pump: waits until that frame is due at the
// replay's pace ([journal] Pace=, the viewer's Up and Down), holds while the viewer has paused,
// and takes the viewer's keys from the live window meanwhile (Space, Right, Up, Down, F7,
// Escape). RedrawFrame: the frame on the screen is to be drawn once more as it is (the line
// changed while paused); its readings then answer as they last did, and nothing moves on.
// Outside a replay: NextFrame at once.
enum class ReplayTurn { NextFrame, RedrawFrame };
ReplayTurn AwaitReplayFrame();

// What a replay shows over the picture: its line (empty outside a replay: a game's picture is
// unchanged), and whether the viewer has turned the debug view the other way than recorded.
struct ReplayScreen {
    std::u16string line;
    bool debugViewFlipped = false;
    bool operator==(const ReplayScreen& other) const
    {
        return line == other.line && debugViewFlipped == other.debugViewFlipped;
    }
};
ReplayScreen ReplayScreenNow();
// What was drawn, so that a paused replay draws again only when it changes.
void ReplayScreenDrawn(const ReplayScreen& screen);

// Whether a replay now waits for its viewer: holding its last frame, or paused (Space, Stop=, a
// frame that differs). A program with no one at its window (the headless program) ends it then.
bool ReplayAwaitsViewer();

// How a run with a journal ends: a bad journal or [journal] section before anything starts, and
// a replay by its verdict (a run that records ends as a game does).
inline constexpr int kJournalRefused = 2;
inline constexpr int kReplayMatches = 0;     // played out, every digest as recorded
inline constexpr int kReplayDiffers = 3;     // went another way than the recorded run
inline constexpr int kReplayEndedEarly = 4;  // Escape, the window closed or the system asked, before the journal's end

struct JournalVerdict {
    bool replayed = false;
    int exitCode = kReplayMatches;
    std::u16string line;   // replayed: "Replay: ..." for the console
    std::u16string timing; // replayed: how long the frames after the first took to draw, beside the recorded time
};

// Closes the journal; a replay's verdict.
JournalVerdict FinishJournal();
