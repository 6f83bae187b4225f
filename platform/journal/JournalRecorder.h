#pragma once
// The recorder: each reading of a frame written down as it is read, and the frame written out
// whole at its end, so that the file on disk always holds whole frames a replay takes.
#include "platform/Journal.h"
#include "platform/journal/JournalFormat.h"
#include <cstdio>
#include <filesystem>
#include <string>

namespace journal {

// A recording is written beside the journal it replaces, under the name partialPath, and takes
// its place once it holds a whole frame: a run that never gets that far leaves the old one.
struct Recorder {
    std::filesystem::path path, partialPath;
    std::u16string shownPath;
    std::FILE* file = nullptr;
    bool inPlace = false;         // the file is at path now, no longer at partialPath
    bool placeTried = false;      // the rename was tried, after the first frame on disk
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

// Opens the recording beside shownPath; the header goes out with the first frame, once the
// console can say what became of it. A file that cannot be written is said, and the game goes
// on without it.
JournalStart StartRecording(const std::u16string& shownPath, const Header& header);

// A reading of the frame being read (nothing once writing has failed).
void Write(const Record& record);

// The frame's end: its digest, and the whole frame out to the file.
void EndRecordedFrame(const FrameDigest& digest);

// Closes the file; a recording that never wrote a frame leaves the old journal as it was.
void FinishRecording();

} // namespace journal
