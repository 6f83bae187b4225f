#pragma once
// The session journal: config.ini's [journal] Record=<file> writes down everything the program
// reads from outside (clock, messages, raw input, controllers, system figures, the desktop's
// size, the config text), frame by frame; Replay=<file> answers those readings from a journal
// instead, so a run repeats exactly. The program meets it only here: it starts it, hands over
// each frame's digest and asks for the verdict. Every backend gets it at once, since it sits
// in front of them (platform/Live.h); the format is platform/journal/JournalFormat.h.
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

struct JournalVerdict {
    bool replayed = false;
    bool match = true;
    std::u16string line;   // replayed: "Replay: ..." for the console
    std::u16string timing; // replayed: how long the frames after the first took to draw
};

// Closes the journal; a replay's verdict.
JournalVerdict FinishJournal();
