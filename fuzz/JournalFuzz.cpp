// Any bytes as a journal through the reader. A refusal must say why; an accepted journal must
// be exactly what the writer makes of what was read (so nothing in it went unchecked or was
// read in a way the writer would not have written it), and hold whole frames.
#include "FuzzCheck.h"
#include "platform/journal/JournalFormat.h"
#include <string>
#include <string_view>

using fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    journal::Journal journal;
    std::string error;
    if (!journal::ParseJournal(bytes, journal, error)) {
        Require(!error.empty(), "a refusal says why");
        Require(journal.records.empty() && journal.frames == 0, "a refusal changes nothing");
        return 0;
    }
    std::string written;
    journal::AppendHeader(written, journal.header);
    for (const journal::Record& record : journal.records)
        journal::AppendRecord(written, record);
    Require(written == bytes, "an accepted journal is what the writer writes of it");
    Require(journal.frames > 0 && std::holds_alternative<journal::FrameEndReading>(journal.records.back()),
            "an accepted journal ends at a whole frame");
    return 0;
}
