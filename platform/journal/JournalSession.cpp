// The session journal as the program meets it (platform/Journal.h): the one session of the
// process, and each frame's end and the journal's finish handed to the recorder or the replay.
// Start-up is JournalStart.cpp; the platform calls it stands in front of, JournalCalls.cpp.
#include "platform/journal/JournalSession.h"
#include "platform/Journal.h"

namespace journal {

Session& session()
{
    static Session s;
    return s;
}

} // namespace journal

using namespace journal;

void FrameDigest::Add(const char* name, uint64_t hash)
{
    if (count < kMaxParts) {
        names[count] = name;
        hashes[count] = hash;
        ++count;
    }
}

uint64_t DigestStart() { return 14695981039346656037ull; }
uint64_t DigestBytes(const void* data, size_t size, uint64_t hash) { return Fnv1a(data, size, hash); }

void EndJournalFrame(const FrameDigest& digest)
{
    if (Recording())
        EndRecordedFrame(digest);
    else if (Replaying())
        EndReplayedFrame(digest);
}

JournalVerdict FinishJournal()
{
    Session& s = session();
    JournalVerdict verdict;
    if (s.mode == Mode::Recording)
        FinishRecording();
    else if (s.mode == Mode::Replaying)
        verdict = FinishReplay();
    // Nothing of the journal is kept past its run (a replay's is the whole file, read at the start).
    s.mode = Mode::Off;
    s.recorder = {};
    s.replayer = {};
    return verdict;
}
