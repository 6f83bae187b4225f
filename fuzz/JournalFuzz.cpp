// Any bytes as a journal through the reader. A refusal must say why; an accepted journal must
// be exactly what the writer makes of what was read (so nothing in it went unchecked or was
// read in a way the writer would not have written it), and hold whole frames. (Changed bytes
// rarely get past the checks; the seeds are whole journals, so the mutations of their sizes
// and checks reach the framing.)
// The same bytes as a config.ini's [journal] section: its file names, notes, paces and frames
// are either refused with a sentence or taken, and a name taken always makes a path.
#include "FuzzCheck.h"
#include "platform/journal/JournalFormat.h"
#include "platform/journal/JournalSettings.h"
#include "platform/portable/IniFile.h"
#include <filesystem>
#include <string>
#include <string_view>

using fuzz::Require;

namespace {

void CheckJournalSection(std::string_view bytes)
{
    const IniFile file = IniFile::Parse(bytes);
    const auto readKey = [&](const char16_t* key) -> std::optional<std::u16string> {
        return file.Find(u"journal", key).value_or(u"");
    };
    JournalSettings settings;
    std::u16string error;
    if (!ReadJournalSettings(readKey, settings, error)) {
        Require(!error.empty(), "a refused [journal] section says why");
        return;
    }
    Require(settings.record.empty() || settings.replay.empty(), "a run records or replays");
    Require(settings.pace == 0 || (settings.pace >= 0.25 && settings.pace <= 4), "a pace the viewer knows");
    for (const std::u16string* name : {&settings.record, &settings.replay}) {
        Require(name->empty() || name->back() != u' ', "notes and blanks after a name are cut");
        try {
            const std::filesystem::path path(*name);
            (void)path;
        } catch (...) {
            Require(false, "a name taken makes a path");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckJournalSection(bytes);
    journal::Journal journal;
    std::string error;
    if (!journal::ParseJournal(bytes, journal, error)) {
        Require(!error.empty(), "a refusal says why");
        Require(journal.records.empty() && journal.frames == 0, "a refusal changes nothing");
        return 0;
    }
    Require(journal::EncodeJournal(journal.header, journal.records) == bytes,
            "an accepted journal is what the writer writes of it");
    Require(journal.frames > 0 && std::holds_alternative<journal::FrameEndReading>(journal.records.back()),
            "an accepted journal ends at a whole frame");
    return 0;
}
