#pragma once
// What the parts of the session journal share: whether this run records, replays or does
// neither, the program's window procedure, and the recorder's and the replay's state. One
// session per process, as there is one program; the parts live beside this header:
// JournalStart.cpp (start-up), JournalRecorder.cpp, ReplayCursor.cpp, ReplayPacing.cpp and
// JournalCalls.cpp (the interposed platform calls).
#include "platform/Window.h"
#include "platform/journal/JournalRecorder.h"
#include "platform/journal/ReplayCursor.h"
#include <string>
#include <string_view>

namespace journal {

enum class Mode { Off, Recording, Replaying };

struct Session {
    Mode mode = Mode::Off;
    WindowProcedure procedure = nullptr;   // the program's, which a replay tells the recorded events
    void* context = nullptr;
    Recorder recorder;
    Replayer replayer;
};

Session& session();
inline bool Recording() { return session().mode == Mode::Recording; }
inline bool Replaying() { return session().mode == Mode::Replaying; }

// The journal's own texts are ASCII; a system's message is shown byte for byte.
inline std::u16string Widen(std::string_view text)
{
    std::u16string wide;
    for (const char c : text)
        wide.push_back(static_cast<unsigned char>(c));
    return wide;
}

} // namespace journal
