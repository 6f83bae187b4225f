// The session journal in front of the backend: the names of platform/System.h, Window.h,
// Input.h and Ini.h that read from outside, each passed through to live::, written down while
// recording, or answered from the journal while replaying. Implements platform/Journal.h.
#include "platform/Console.h"
#include "platform/Ini.h"
#include "platform/Journal.h"
#include "platform/Live.h"
#include "platform/System.h"
#include "platform/journal/JournalFormat.h"
#include "platform/journal/JournalSettings.h"
#include "platform/journal/ReplayViewer.h"
#include "platform/portable/IniFile.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <optional>
#include <sstream>
#include <tuple>
#include <type_traits>

using namespace journal;

namespace {

const char16_t* const kConfigFile = u".\\config.ini";

enum class Mode { Off, Recording, Replaying };

// A recording is written beside the journal it replaces, under the name partialPath, and takes
// its place once it holds a whole frame: a run that never gets that far leaves the old one.
struct Recorder {
    std::filesystem::path path, partialPath;
    std::u16string shownPath;
    std::FILE* file = nullptr;
    bool inPlace = false;         // the file is at path now, no longer at partialPath
    std::string header;           // written out with the first frame
    std::string pending;          // the records of the frame being read, written out whole at its end
    std::string frameBytes;       // the frame as it goes to the file, with its check
    uint64_t written = 0;         // bytes on disk, all of them whole frames (and the header)
    uint32_t frame = 0;           // frames read so far
    uint32_t framesOnDisk = 0;
    bool failed = false;
    // An ordinary message's reading is dropped again when its dispatch told the program
    // nothing: most of a Windows queue is paint and timer traffic the program ignores.
    size_t otherMessageMark = std::string::npos;
};

struct Replayer {
    Journal journal;
    IniFile config;
    size_t next = 0;
    uint32_t frame = 0;           // frames compared so far
    bool ended = false;           // the journal has nothing more to answer with
    bool quitDelivered = false;
    bool quitRequested = false;   // Escape, the window closed, or the system asked
    bool stoppedByPlayer = false; // ... while the journal still had readings
    bool hold = false;            // the last frame stays on the screen until then (Hold=, or a paced replay)
    bool holdDiverged = false;    // a paced replay also holds where it went another way
    bool holding = false;
    std::optional<ReplayViewer> viewer;
    std::optional<uint32_t> stop; // Stop=: paused once this frame is shown
    bool stepping = false;        // the frame running was asked for by a step
    uint32_t onScreen = 0;        // the frame on the screen, or being drawn
    ReplayScreen onScreenNow;     // the viewer's line and debug view as last drawn
    // The frame on the screen is being drawn again: every reading answers as it last did and
    // the journal stays where it is.
    bool still = false;
    std::optional<uint32_t> differsFrom;
    std::string difference;
    int64_t lastClock = 0;
    uint64_t lastTick = 0;
    // The live clock at the end of the first and the last frame compared: how fast the
    // replayed frames were drawn, for benchmarks that time two builds on the same frames.
    int64_t firstFrameEndMs = 0, lastFrameEndMs = 0;
};

struct Session {
    Mode mode = Mode::Off;
    WindowProcedure procedure = nullptr;
    void* context = nullptr;
    Recorder recorder;
    Replayer replayer;
};

Session& session()
{
    static Session s;
    return s;
}

bool Recording() { return session().mode == Mode::Recording; }
bool Replaying() { return session().mode == Mode::Replaying; }

std::u16string Widen(std::string_view text)
{
    std::u16string wide;   // the journal's own texts are ASCII; a system's message is shown byte for byte
    for (const char c : text)
        wide.push_back(static_cast<unsigned char>(c));
    return wide;
}

void Say(const std::u16string& line)
{
    const std::u16string text = line + u"\n";
    WriteConsoleText(text.data(), text.size());
}

// ---- recording ---------------------------------------------------------------------------

void Write(const Record& record)
{
    Recorder& r = session().recorder;
    if (!r.failed)
        AppendRecord(r.pending, record);
}

std::FILE* Open(const std::filesystem::path& path, bool append)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), append ? L"ab" : L"wb");
#else
    return std::fopen(path.c_str(), append ? "ab" : "wb");
#endif
}

const std::filesystem::path& FileNow(const Recorder& r) { return r.inPlace ? r.path : r.partialPath; }

void WriteFailed(Recorder& r, const std::u16string& why)
{
    r.failed = true;
    r.pending.clear();
    if (r.file)
        std::fclose(r.file);
    r.file = nullptr;
    std::error_code ignored;
    if (r.framesOnDisk == 0)
        std::filesystem::remove(r.partialPath, ignored);
    else
        std::filesystem::resize_file(FileNow(r), r.written, ignored);
    Say(u"Journal: writing " + r.shownPath + u" failed (" + why + u"); the game goes on, and " +
        (r.framesOnDisk == 0 ? r.shownPath + u" is left as it was."
                             : u"the journal keeps the " + Widen(std::to_string(r.framesOnDisk)) +
                                   u" whole frames written before."));
}

// The first whole frame is on disk: the recording takes the old journal's place. The file is
// closed for it, since Windows renames no file that is open.
void PutInPlace(Recorder& r)
{
    std::fclose(r.file);
    r.file = nullptr;
    std::error_code error;
    std::filesystem::rename(r.partialPath, r.path, error);
    if (!error)
        r.inPlace = true;
    else
        Say(u"Journal: " + r.partialPath.u16string() + u" cannot take the place of " + r.shownPath + u" (" +
            Widen(error.message()) + u"); the recording goes on there.");
    r.file = Open(FileNow(r), true);
    if (!r.file)
        WriteFailed(r, Widen(std::strerror(errno)));
}

// Writes the frame after the whole frames already there. When that fails the file is cut back
// to those frames, so what is on disk is always a journal a replay takes.
void Flush()
{
    Recorder& r = session().recorder;
    if (r.failed)
        return;
    r.frameBytes.clear();
    if (r.framesOnDisk == 0)
        r.frameBytes = r.header;
    AppendFrame(r.frameBytes, r.pending);
    r.pending.clear();
    const bool ok = std::fwrite(r.frameBytes.data(), 1, r.frameBytes.size(), r.file) == r.frameBytes.size() &&
                    std::fflush(r.file) == 0;
    if (!ok) {
        WriteFailed(r, Widen(std::strerror(errno)));
        return;
    }
    r.written += r.frameBytes.size();
    r.framesOnDisk = r.frame;
    if (!r.inPlace && r.framesOnDisk == 1)
        PutInPlace(r);
}

bool RecordingProcedure(void* context, const WindowEvent& event)
{
    // Other events change nothing in the program, so they are not worth a record.
    if (event.kind != WindowEventKind::Other)
        Write(WindowEventReading{event});
    return session().procedure(context, event);
}

// ---- replaying ---------------------------------------------------------------------------

void EndReplay() { session().replayer.ended = true; }

// Where the replay first went another way than the recorded run, and how; a later difference
// adds nothing.
void Differs(std::string how)
{
    Replayer& r = session().replayer;
    if (!r.differsFrom) {
        r.differsFrom = r.frame;
        r.difference = std::move(how);
    }
}

// Events the procedure heard before the next reading are told again, in their order.
void TellWindowEvents()
{
    Session& s = session();
    Replayer& r = s.replayer;
    while (!r.ended && r.next < r.journal.records.size()) {
        const auto* event = std::get_if<WindowEventReading>(&r.journal.records[r.next]);
        if (!event)
            return;
        ++r.next;
        if (s.procedure)
            s.procedure(s.context, event->event);
    }
}

// The next reading, which must be of the kind the program asks for. A different kind means the
// program went another way than the recorded run: that is where the replay stops matching.
template <class T> const T* Next()
{
    Replayer& r = session().replayer;
    if (r.still)
        return nullptr;
    TellWindowEvents();
    if (r.ended)
        return nullptr;
    if (r.next >= r.journal.records.size()) {
        EndReplay();
        return nullptr;
    }
    const Record& record = r.journal.records[r.next];
    if (const auto* reading = std::get_if<T>(&record)) {
        ++r.next;
        return reading;
    }
    Differs(std::string("the program asked for ") + DescribeKind(T::kKind) + " where the journal holds " +
            DescribeKind(KindOf(record)));
    EndReplay();
    return nullptr;
}

// The live window still gets its messages, so it stays responsive, but the program hears
// nothing of them: only closing it or Escape ends the replay.
void RequestQuit()
{
    Replayer& r = session().replayer;
    r.quitRequested = true;
    if (!r.ended)
        r.stoppedByPlayer = true;
    EndReplay();
}

// The viewer's keys: Space, Right, Up, Down and F7 (virtual-key codes).
std::optional<ReplayViewer::Key> ViewerKey(uint32_t virtualKey)
{
    switch (virtualKey) {
    case 0x20: return ReplayViewer::Key::PauseOrResume;
    case 0x27: return ReplayViewer::Key::Step;
    case 0x26: return ReplayViewer::Key::Faster;
    case 0x28: return ReplayViewer::Key::Slower;
    case 0x76: return ReplayViewer::Key::DebugView;
    default: return std::nullopt;
    }
}

bool ReplayLiveProcedure(void*, const WindowEvent& event)
{
    Replayer& r = session().replayer;
    if (event.kind == WindowEventKind::Destroy || (event.kind == WindowEventKind::KeyDown && event.virtualKey == 0x1B))
        RequestQuit();
    else if (event.kind == WindowEventKind::KeyDown && r.viewer)
        if (const auto key = ViewerKey(event.virtualKey)) {
            const std::u16string said = r.viewer->Press(*key, r.onScreen);
            if (!said.empty())
                Say(said);
        }
    return event.kind != WindowEventKind::Destroy && event.kind != WindowEventKind::MenuKey;
}

void DrainLiveQueue()
{
    PlatformMessage message;
    while (live::PeekNextMessage(message)) {
        if (message.kind == MessageKind::Quit)
            RequestQuit();
        else
            live::TranslateAndDispatch(message);
    }
}

std::optional<std::u16string> ReplayedConfigValue(const char16_t* section, const char16_t* key)
{
    if (!section || !key)
        return std::nullopt;
    return session().replayer.config.Find(section, key);
}

// ---- starting ------------------------------------------------------------------------------

// A key's whole value, however long: the buffer grows until the value fits. Nullopt: longer
// than any name a file can have.
std::optional<std::u16string> ReadJournalKey(const char16_t* key)
{
    std::u16string buffer(256, u'\0');
    for (;;) {
        const uint32_t length =
            live::IniReadString(u"journal", key, u"", buffer.data(), static_cast<uint32_t>(buffer.size()), kConfigFile);
        if (length + 1 < buffer.size()) {   // a value cut to the buffer fills it to its last unit
            buffer.resize(length);
            return buffer;
        }
        if (buffer.size() >= kLongestJournalName + 2)
            return std::nullopt;
        buffer.resize(std::min(buffer.size() * 2, kLongestJournalName + 2));
    }
}

JournalStart Refused(const std::u16string& why) { return {JournalStart::Outcome::Failed, why}; }

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, uint64_t limit)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > limit)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Whether a journal written at path would overwrite the settings in use (by any spelling, or a
// link to them).
bool IsTheConfigFile(const std::filesystem::path& path)
{
    std::error_code notTheSame;
    return std::filesystem::equivalent(path, live::IniFileOnDisk(kConfigFile), notTheSame);
}

JournalStart StartRecording(const std::u16string& shownPath, const char* programVersion)
{
    const std::filesystem::path path(shownPath);
    const std::filesystem::path partialPath(shownPath + u".partial");
    // Opening it for writing would empty it before anything reads the settings again.
    const std::u16string config = live::IniFileOnDisk(kConfigFile).filename().u16string();
    std::u16string names;
    if (IsTheConfigFile(path))
        names = u"names " + config + u" itself";
    else if (IsTheConfigFile(partialPath))
        names = u"is written first as " + partialPath.filename().u16string() + u", the file these settings are read from";
    if (!names.empty())
        return Refused(u"config.ini's [journal] Record=" + shownPath + u" " + names +
                       u": recording there would overwrite the settings. Name another file, such as "
                       u"Record=session.journal.");
    Session& s = session();
    Recorder& r = s.recorder;
    r = Recorder{};
    r.path = path;
    r.partialPath = partialPath;
    r.shownPath = shownPath;
    s.mode = Mode::Recording;
    Header header;
    header.programVersion = programVersion;
    header.configText = live::IniFileBytes(kConfigFile).value_or("");
    AppendHeader(r.header, header);
    const auto cannotWrite = [&](const std::u16string& why) {
        r.failed = true;
        return JournalStart{JournalStart::Outcome::Recording,
                            u"Journal: cannot write " + shownPath + u" (" + why + u"); the game goes on without it."};
    };
    // The new journal takes the name by a rename, which would put a file in place of a device
    // or a folder.
    using std::filesystem::file_type;
    std::error_code unknown;   // then the open below says what is wrong
    const file_type existing = std::filesystem::status(path, unknown).type();
    if (existing != file_type::not_found && existing != file_type::regular && existing != file_type::none)
        return cannotWrite(u"it is not a file");
    r.file = Open(r.partialPath, false);
    if (!r.file)
        return cannotWrite(Widen(std::strerror(errno)));
    // The header goes out with the first frame, once the console can say what became of it.
    return {JournalStart::Outcome::Recording, u"Journal: recording to " + shownPath};
}

// The recorded clock of each frame: its first clock reading (a frame without one keeps the
// time of the frame before).
std::vector<int64_t> FrameClocks(const Journal& journal)
{
    std::vector<int64_t> clocks;
    clocks.reserve(journal.frames);
    int64_t last = 0;
    bool seen = false;
    for (const Record& record : journal.records) {
        if (const auto* clock = std::get_if<ClockReading>(&record)) {
            if (!seen)
                last = clock->ms;
            seen = true;
        } else if (std::holds_alternative<FrameEndReading>(record)) {
            clocks.push_back(last);
            seen = false;
        }
    }
    return clocks;
}

JournalStart StartReplaying(const JournalSettings& settings, const char* programVersion)
{
    const std::u16string& shownPath = settings.replay;
    const auto failed = [&](const std::string& why) {
        return JournalStart{JournalStart::Outcome::Failed,
                            u"The journal " + shownPath + u" cannot be replayed: " + Widen(why) + u"."};
    };
    const auto bytes = ReadWholeFile(std::filesystem::path(shownPath), kMaxFileBytes);
    if (!bytes)
        return failed("it cannot be read, or it is larger than any journal");
    Journal journal;
    std::string error;
    if (!ParseJournal(*bytes, journal, error))
        return failed(error);
    if (journal.header.programVersion != programVersion)
        return failed("it was recorded by Glimmerfen " + journal.header.programVersion + ", this is " + programVersion);
    Session& s = session();
    s.replayer = {};
    s.replayer.config = IniFile::Parse(journal.header.configText);
    s.replayer.journal = std::move(journal);
    s.replayer.viewer.emplace(settings.pace, FrameClocks(s.replayer.journal));
    // As fast as possible is for scripts: nothing waits for a player there unless asked to.
    const bool paced = settings.pace > 0;
    s.replayer.hold = settings.hold.value_or(paced);
    s.replayer.holdDiverged = paced;
    s.replayer.stop = settings.stop;
    s.mode = Mode::Replaying;
    return {JournalStart::Outcome::Replaying, u"Journal: replaying " + shownPath + u", " +
                                                  Widen(std::to_string(s.replayer.journal.frames)) + u" frames"};
}

} // namespace

// ---- the program's side ----------------------------------------------------------------------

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

JournalStart StartJournal(const char* programVersion)
{
    session() = Session{};
    JournalSettings settings;
    std::u16string error;
    if (!ReadJournalSettings(&ReadJournalKey, settings, error))
        return Refused(error);
    try {
        if (!settings.record.empty())
            return StartRecording(settings.record, programVersion);
        if (!settings.replay.empty())
            return StartReplaying(settings, programVersion);
    } catch (const std::exception& e) {
        // A name the file system cannot take: said, before anything is written.
        session() = Session{};
        return Refused(u"The journal named in config.ini's [journal] section cannot be used: " + Widen(e.what()) + u".");
    }
    return {};
}

void EndJournalFrame(const FrameDigest& digest)
{
    Session& s = session();
    if (s.mode == Mode::Recording) {
        FrameEndReading end{s.recorder.frame, {}};
        std::copy(digest.hashes.begin(), digest.hashes.end(), end.parts.begin());
        Write(end);
        ++s.recorder.frame;
        Flush();
    } else if (s.mode == Mode::Replaying) {
        Replayer& r = s.replayer;
        const auto* end = Next<FrameEndReading>();
        if (!end)
            return;
        if (!r.differsFrom) {
            std::string parts;
            for (uint32_t i = 0; i < digest.count; ++i)
                if (digest.hashes[i] != end->parts[i])
                    parts += (parts.empty() ? "" : ", ") + std::string(digest.names[i]);
            if (!parts.empty()) {
                r.differsFrom = r.frame;
                r.difference = parts;
                if (r.holdDiverged)
                    Say(r.viewer->PauseAt(r.frame, u"digests differ: " + Widen(parts)));
            }
        }
        if (r.stop && *r.stop == r.frame) {
            const std::u16string said = r.viewer->PauseAt(r.frame, u"Stop=" + Widen(std::to_string(r.frame)));
            if (!said.empty())
                Say(said);
        }
        if (r.stepping)
            Say(u"Journal: stepped to frame " + Widen(std::to_string(r.frame)));
        r.stepping = false;
        if (r.frame == 0)
            r.firstFrameEndMs = live::ElapsedClockMs();
        else
            r.lastFrameEndMs = live::ElapsedClockMs();
        ++r.frame;
    }
}

namespace {

std::u16string VerdictLine(const Replayer& r)
{
    const std::u16string frames = Widen(std::to_string(r.frame));
    if (r.differsFrom)
        return u"Replay: digests differ from frame " + Widen(std::to_string(*r.differsFrom)) + u" (" +
               Widen(r.difference) + u")";
    if (r.stoppedByPlayer)
        return u"Replay: ended early, after " + frames + u" of " + Widen(std::to_string(r.journal.frames)) +
               u" frames; those frames' digests match";
    return u"Replay: " + frames + u" frames, all digests match";
}

int VerdictExitCode(const Replayer& r)
{
    if (r.differsFrom)
        return kReplayDiffers;
    return r.stoppedByPlayer ? kReplayEndedEarly : kReplayMatches;
}

} // namespace

ReplayTurn AwaitReplayFrame()
{
    Session& s = session();
    if (s.mode != Mode::Replaying)
        return ReplayTurn::NextFrame;
    Replayer& r = s.replayer;
    r.still = false;
    for (;;) {
        if (r.quitRequested)
            return ReplayTurn::NextFrame;
        if (r.ended || r.next >= r.journal.records.size()) {
            // Played out and held: the held frames need not come faster than a screen shows them.
            if (r.holding && !r.viewer->asFastAsPossible())
                SleepMs(15);
            return ReplayTurn::NextFrame;
        }
        const ReplayViewer::Turn turn = r.viewer->Before(r.frame, live::ElapsedClockMs());
        switch (turn.kind) {
        case ReplayViewer::Turn::Kind::Step:
            r.stepping = true;
            [[fallthrough]];
        case ReplayViewer::Turn::Kind::Run:
            r.onScreen = std::min(r.frame, r.journal.frames - 1);
            if (turn.fellBehind)
                Say(u"Journal: behind at frame " + Widen(std::to_string(r.frame)) +
                    u": the frames come as fast as this computer draws them");
            return ReplayTurn::NextFrame;
        case ReplayViewer::Turn::Kind::Wait:
            SleepMs(static_cast<uint32_t>(std::min<int64_t>(turn.waitMs, 10)));
            break;
        case ReplayViewer::Turn::Kind::Paused:
            if (!(ReplayScreenNow() == r.onScreenNow)) {
                r.still = true;
                return ReplayTurn::RedrawFrame;
            }
            SleepMs(10);
            break;
        }
        // The viewer's keys, Escape and the window's own traffic while it waits.
        DrainLiveQueue();
    }
}

ReplayScreen ReplayScreenNow()
{
    Session& s = session();
    if (s.mode != Mode::Replaying)
        return {};
    const Replayer& r = s.replayer;
    ReplayScreen screen;
    screen.debugViewFlipped = r.viewer->debugViewFlipped();
    if (r.holding) {
        screen.line = VerdictLine(r) + u"; Escape ends the replay";
        return screen;
    }
    screen.line = r.viewer->Line(r.onScreen, r.journal.frames, live::ElapsedClockMs());
    if (r.differsFrom)
        screen.line += u"; digests differ from frame " + Widen(std::to_string(*r.differsFrom)) + u" (" +
                       Widen(r.difference) + u")";
    return screen;
}

bool ReplayAwaitsViewer()
{
    const Session& s = session();
    if (s.mode != Mode::Replaying || s.replayer.quitRequested)
        return false;
    return s.replayer.holding || s.replayer.viewer->paused();
}

void ReplayScreenDrawn(const ReplayScreen& screen)
{
    if (session().mode == Mode::Replaying)
        session().replayer.onScreenNow = screen;
}

JournalVerdict FinishJournal()
{
    Session& s = session();
    JournalVerdict verdict;
    if (s.mode == Mode::Recording) {
        // Whole frames are on disk already; a frame begun and not ended is no use to a replay.
        auto& r = s.recorder;
        if (r.file)
            std::fclose(r.file);
        r.file = nullptr;
        if (!r.failed && r.framesOnDisk == 0) {   // a start that failed: the old journal stays
            std::error_code ignored;
            std::filesystem::remove(r.partialPath, ignored);
            Say(u"Journal: no frame was recorded; " + r.shownPath + u" is left as it was.");
        }
    } else if (s.mode == Mode::Replaying) {
        Replayer& r = s.replayer;
        if (!r.stoppedByPlayer && r.next < r.journal.records.size())
            Differs(std::string("the program ended where the journal holds ") +
                    DescribeKind(KindOf(r.journal.records[r.next])));
        verdict.replayed = true;
        verdict.exitCode = VerdictExitCode(r);
        verdict.line = VerdictLine(r);
        if (r.frame > 1) {
            const int64_t ms = r.lastFrameEndMs - r.firstFrameEndMs;
            verdict.timing = u"Replay: frames 1 to " + Widen(std::to_string(r.frame - 1)) + u" drawn in " +
                             Widen(std::to_string(ms)) + u" ms (recorded in " +
                             Widen(std::to_string(r.viewer->RecordedSpanMs(r.frame - 1))) + u" ms, behind by " +
                             Widen(std::to_string(r.viewer->BehindMs())) + u" ms)";
        }
    }
    // Nothing of the journal is kept past its run (a replay's is the whole file, read at the start).
    s.mode = Mode::Off;
    s.recorder = {};
    s.replayer = {};
    return verdict;
}

// ---- the readings ------------------------------------------------------------------------------
//
// Each reading of the system goes through Journaled: passed through to live:: while off; while
// recording, Store writes down what the live call gave (its result, and what it filled in);
// while replaying, Load answers from the journal's next reading (nullptr: the journal has none
// to give). Store and Load take the live call's own arguments.

namespace {

void Store(ClockReading& reading, int64_t ms) { reading.ms = ms; }
int64_t Load(const ClockReading* reading)
{
    int64_t& last = session().replayer.lastClock;
    if (reading)
        last = reading->ms;
    return last;   // past the journal's end time stands still
}

void Store(TickCountReading& reading, uint64_t ms) { reading.ms = ms; }
uint64_t Load(const TickCountReading* reading)
{
    uint64_t& last = session().replayer.lastTick;
    if (reading)
        last = reading->ms;
    return last;
}

// The system figures: whether the call succeeded, then what it filled in (zeros when it failed).
auto Values(SystemTimesReading& reading) { return std::tie(reading.idle, reading.kernel, reading.user); }
auto Values(ProcessTimesReading& reading) { return std::tie(reading.kernel, reading.user); }
auto Values(WorkingSetReading& reading) { return std::tie(reading.bytes); }

template <class Reading, class... Value>
    requires requires(Reading& reading) { Values(reading); }
void Store(Reading& reading, bool ok, const Value&... values)
{
    reading.ok = ok;
    if (ok)
        Values(reading) = std::tie(values...);
}

template <class Reading, class... Value>
    requires requires(Reading& reading) { Values(reading); }
bool Load(const Reading* reading, Value&... values)
{
    if (!reading || !reading->ok)
        return false;
    Reading answer = *reading;
    std::tie(values...) = Values(answer);
    return true;
}

void Store(TotalMemoryReading& reading, Result result, uint64_t bytes)
{
    reading.result = result;
    if (result >= 0)
        reading.bytes = bytes;
}
Result Load(const TotalMemoryReading* reading, uint64_t& bytes)
{
    if (!reading)
        return live::ReadTotalPhysicalMemory(bytes);
    if (reading->result >= 0)
        bytes = reading->bytes;
    return reading->result;
}

void Store(DesktopReading& reading, WindowRect rect) { reading.rect = rect; }
WindowRect Load(const DesktopReading* reading) { return reading ? reading->rect : live::DesktopRect(); }

void Store(RawInputReading& reading, RawInputRead read, const PlatformMessage&, const RawInputReport& report)
{
    reading.read = read;
    if (read.outcome == RawInputRead::Outcome::Read)
        reading.report = report;
}
RawInputRead Load(const RawInputReading* reading, const PlatformMessage&, RawInputReport& report)
{
    if (!reading)
        return {};
    if (reading->read.outcome == RawInputRead::Outcome::Read)
        report = reading->report;
    return reading->read;
}

void Store(ControllerReading& reading, uint32_t result, uint32_t userIndex, const ControllerState& state)
{
    reading.userIndex = userIndex;
    reading.result = result;
    if (result == 0)
        reading.state = state;
}
uint32_t Load(const ControllerReading* reading, uint32_t userIndex, ControllerState& state)
{
    const uint32_t notConnected = 1167;   // ERROR_DEVICE_NOT_CONNECTED
    if (!reading)
        return notConnected;
    if (reading->userIndex != userIndex) {
        Differs("the program read controller " + std::to_string(userIndex) + " where the journal holds controller " +
                std::to_string(reading->userIndex));
        EndReplay();
        return notConnected;
    }
    if (reading->result == 0)
        state = reading->state;
    return reading->result;
}

template <class Reading, class Value, class... Args>
Value Journaled(Value (*liveCall)(Args...), std::type_identity_t<Args>... args)
{
    if (Replaying())
        return Load(Next<Reading>(), args...);
    const Value value = liveCall(args...);
    if (Recording()) {
        Reading reading;
        Store(reading, value, args...);
        Write(reading);
    }
    return value;
}

} // namespace

int64_t ElapsedClockMs() { return Journaled<ClockReading>(&live::ElapsedClockMs); }
uint64_t TickCountMs() { return Journaled<TickCountReading>(&live::TickCountMs); }
bool ReadSystemTimes(uint64_t& idle, uint64_t& kernel, uint64_t& user)
{
    return Journaled<SystemTimesReading>(&live::ReadSystemTimes, idle, kernel, user);
}
bool ReadProcessTimes(uint64_t& kernel, uint64_t& user)
{
    return Journaled<ProcessTimesReading>(&live::ReadProcessTimes, kernel, user);
}
bool ReadWorkingSetSize(uint32_t& bytes) { return Journaled<WorkingSetReading>(&live::ReadWorkingSetSize, bytes); }
Result ReadTotalPhysicalMemory(uint64_t& bytes)
{
    return Journaled<TotalMemoryReading>(&live::ReadTotalPhysicalMemory, bytes);
}
WindowRect DesktopRect() { return Journaled<DesktopReading>(&live::DesktopRect); }
RawInputRead ReadRawInput(const PlatformMessage& message, RawInputReport& report)
{
    return Journaled<RawInputReading>(&live::ReadRawInput, message, report);
}
uint32_t ReadControllerState(uint32_t userIndex, ControllerState& state)
{
    return Journaled<ControllerReading>(&live::ReadControllerState, userIndex, state);
}

void CreateMainWindow(const MainWindowDesc& desc, WindowProcedure procedure, void* context)
{
    Session& s = session();
    s.procedure = procedure;
    s.context = context;
    switch (s.mode) {
    case Mode::Off: live::CreateMainWindow(desc, procedure, context); return;
    case Mode::Recording: live::CreateMainWindow(desc, &RecordingProcedure, context); return;
    case Mode::Replaying: live::CreateMainWindow(desc, &ReplayLiveProcedure, context); return;
    }
}

bool PeekNextMessage(PlatformMessage& message)
{
    Session& s = session();
    if (s.mode == Mode::Off)
        return live::PeekNextMessage(message);
    if (s.mode == Mode::Recording) {
        const bool got = live::PeekNextMessage(message);
        if (got && message.kind == MessageKind::Other)
            s.recorder.otherMessageMark = s.recorder.pending.size();
        Write(MessageReading{got, message.kind, message.exitCode});
        return got;
    }
    Replayer& r = s.replayer;
    if (!r.ended) {
        const auto* reading = Next<MessageReading>();
        if (reading && !reading->got) {
            DrainLiveQueue();
            return false;
        }
        // Held: the recorded quit is passed over; the rest of its pass is replayed as recorded.
        if (reading && reading->kind == MessageKind::Quit && r.hold)
            return PeekNextMessage(message);
        if (reading) {
            message = PlatformMessage{};
            message.kind = reading->kind;
            message.exitCode = reading->exitCode;
            return true;
        }
    }
    // Played out and held: nothing changes any more (the clock stands still, no input comes) but
    // the live window, so both builds can be photographed on the same frame.
    const bool playedOut = !r.differsFrom && r.next >= r.journal.records.size();
    if (!r.quitRequested && ((r.hold && playedOut) || (r.holdDiverged && r.differsFrom))) {
        if (!r.holding)
            Say(u"Journal: the replay holds its last frame; Escape ends it.");
        r.holding = true;
        DrainLiveQueue();
        if (!r.quitRequested)
            return false;
    }
    // Out of readings, stopped by the player, or gone another way than the recorded run: the
    // program ends the way a quit message ends it.
    if (r.quitDelivered)
        return false;
    r.quitDelivered = true;
    message = PlatformMessage{};
    message.kind = MessageKind::Quit;
    return true;
}

void TranslateAndDispatch(const PlatformMessage& message)
{
    Session& s = session();
    if (s.mode == Mode::Replaying) {
        if (!s.replayer.ended)
            Next<DispatchedReading>();
        return;
    }
    const size_t mark = s.recorder.otherMessageMark;
    const size_t before = s.recorder.pending.size();
    live::TranslateAndDispatch(message);
    if (s.mode != Mode::Recording)
        return;
    s.recorder.otherMessageMark = std::string::npos;
    if (mark != std::string::npos && s.recorder.pending.size() == before)
        s.recorder.pending.resize(mark);   // nothing for the program in it
    else
        Write(DispatchedReading{});
}

void PostQuit(int32_t exitCode)
{
    // A replayed run's quit message is in the journal already.
    if (!Replaying())
        live::PostQuit(exitCode);
}

int32_t IniReadInt(const char16_t* section, const char16_t* key, int32_t fallback, const char16_t* path)
{
    if (!Replaying())
        return live::IniReadInt(section, key, fallback, path);
    const auto value = ReplayedConfigValue(section, key);
    return value ? IniValueToInt(*value, fallback) : fallback;
}

uint32_t IniReadString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* buffer,
                       uint32_t capacity, const char16_t* path)
{
    if (!Replaying())
        return live::IniReadString(section, key, fallback, buffer, capacity, path);
    return CopyIniText(ReplayedConfigValue(section, key), fallback, buffer, capacity);
}
