#pragma once
// The [journal] keys of config.ini, read the same way by every build: Record= and Replay=, and
// for a replay Pace=, Stop= and Hold= (without a replay they are not even read, so a key left
// over changes nothing of a game). A value may carry a note after it ("Record=session.journal  ; mine"): the
// profile functions of Windows would keep that note in the value, so it is cut here, for every
// backend alike. A value this program cannot use is refused with a sentence for the player.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct JournalSettings {
    std::u16string record, replay;   // file names as written (notes cut)
    double pace = 1.0;                // speed of a replay against its recorded clock; 0 = as fast as possible
    std::optional<uint32_t> stop;     // pause a replay once this frame is on the screen
    std::optional<bool> hold;         // hold the last frame; unset: held unless the pace is max
};

// A value's own text: a ';' at its start or after a blank begins a note, which goes with the
// blanks before it.
std::u16string WithoutNote(std::u16string value);

// Reads the keys through readKey (a key's raw value, empty when missing; nullopt when it is
// longer than any file name can be). False and a sentence in error when a value cannot be used.
inline constexpr size_t kLongestJournalName = 32767;   // UTF-16 units: the longest path Windows opens
using JournalKeyReader = std::function<std::optional<std::u16string>(const char16_t* key)>;
bool ReadJournalSettings(const JournalKeyReader& readKey, JournalSettings& settings, std::u16string& error);

// Why a journal's file name cannot be used (empty when it can): a name that is no valid text,
// such as one holding half of a UTF-16 surrogate pair, names no file any system can open.
std::u16string FileNameProblem(const std::u16string& name);

// The speed as the viewer shows it: "1/8x" ... "8x", "max".
std::u16string SpeedText(double pace);
