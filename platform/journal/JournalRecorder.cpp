// The recorder: what a recording run read, written down frame by frame. A write that fails is
// said once, and the file is cut back to its whole frames, so what is on disk always replays.
#include "platform/journal/JournalRecorder.h"
#include "platform/Console.h"
#include "platform/journal/JournalSession.h"
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace journal {

namespace {

// Never inherited: a child process holding the recording open would keep Windows from renaming
// it into place (under Wine the console the game opens is such a child, started with every
// inheritable handle), and no child has any business with it.
std::FILE* Open(const std::filesystem::path& path, bool append)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), append ? L"abN" : L"wbN");
#else
    return std::fopen(path.c_str(), append ? "abe" : "wbe");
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
    SayOnConsole(u"Journal: writing " + r.shownPath + u" failed (" + why + u"); the game goes on, and " +
                 (r.framesOnDisk == 0 ? r.shownPath + u" is left as it was."
                                      : u"the journal keeps the " + Widen(std::to_string(r.framesOnDisk)) +
                                            u" whole frames written before."));
}

// The first whole frame is on disk: the recording takes the old journal's place. The file is
// closed for it, since Windows renames no file that is open.
void PutInPlace(Recorder& r)
{
    r.placeTried = true;   // once: a frame's write is no place to retry a refused rename
    std::fclose(r.file);
    r.file = nullptr;
    std::error_code error;
    std::filesystem::rename(r.partialPath, r.path, error);
    if (!error)
        r.inPlace = true;
    else
        SayOnConsole(u"Journal: " + r.partialPath.u16string() + u" cannot take the place of " + r.shownPath +
                     u" (" + Widen(error.message()) + u"); the recording goes on there.");
    r.file = Open(FileNow(r), true);
    if (!r.file)
        WriteFailed(r, Widen(std::strerror(errno)));
}

// Writes the frame after the whole frames already there. When that fails the file is cut back
// to those frames.
void Flush(Recorder& r)
{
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
    if (!r.inPlace && !r.placeTried)
        PutInPlace(r);
}

} // namespace

JournalStart StartRecording(const std::u16string& shownPath, const Header& header)
{
    Session& s = session();
    Recorder& r = s.recorder;
    r = Recorder{};
    r.path = std::filesystem::path(shownPath);
    r.partialPath = std::filesystem::path(shownPath + u".partial");
    r.shownPath = shownPath;
    s.mode = Mode::Recording;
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
    const file_type existing = std::filesystem::status(r.path, unknown).type();
    if (existing != file_type::not_found && existing != file_type::regular && existing != file_type::none)
        return cannotWrite(u"it is not a file");
    r.file = Open(r.partialPath, false);
    if (!r.file)
        return cannotWrite(Widen(std::strerror(errno)));
    return {JournalStart::Outcome::Recording, u"Journal: recording to " + shownPath};
}

void Write(const Record& record)
{
    Recorder& r = session().recorder;
    if (!r.failed)
        AppendRecord(r.pending, record);
}

void EndRecordedFrame(const FrameDigest& digest)
{
    Recorder& r = session().recorder;
    FrameEndReading end{r.frame, {}};
    std::copy(digest.hashes.begin(), digest.hashes.end(), end.parts.begin());
    Write(end);
    ++r.frame;
    Flush(r);
}

void FinishRecording()
{
    // Whole frames are on disk already; a frame begun and not ended is no use to a replay.
    Recorder& r = session().recorder;
    if (r.file)
        std::fclose(r.file);
    r.file = nullptr;
    if (!r.failed && r.framesOnDisk == 0) {   // a start that failed: the old journal stays
        std::error_code ignored;
        std::filesystem::remove(r.partialPath, ignored);
        SayOnConsole(u"Journal: no frame was recorded; " + r.shownPath + u" is left as it was.");
    }
}

} // namespace journal
