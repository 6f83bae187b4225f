// Starting the journal: the [journal] keys read from the disk, then a recording opened or a
// whole journal read, checked and handed to the replay, before anything of the game starts.
#include "platform/Journal.h"
#include "platform/Live.h"
#include "platform/journal/JournalSession.h"
#include "platform/journal/JournalSettings.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

using namespace journal;

namespace {

const char16_t* const kConfigFile = u".\\config.ini";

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

JournalStart StartRecordingTo(const std::u16string& shownPath, const char* programVersion)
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
    Header header;
    header.programVersion = programVersion;
    header.configText = live::IniFileBytes(kConfigFile).value_or("");
    return StartRecording(shownPath, header);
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
    Replayer& r = s.replayer;
    r = {};
    r.config = IniFile::Parse(journal.header.configText);
    r.journal = std::move(journal);
    r.viewer.emplace(settings.pace, FrameClocks(r.journal));
    // As fast as possible is for scripts: nothing waits for a player there unless asked to.
    const bool paced = settings.pace > 0;
    r.hold = settings.hold.value_or(paced);
    r.holdDiverged = paced;
    r.stop = settings.stop;
    s.mode = Mode::Replaying;
    return {JournalStart::Outcome::Replaying,
            u"Journal: replaying " + shownPath + u", " + Widen(std::to_string(r.journal.frames)) + u" frames"};
}

} // namespace

JournalStart StartJournal(const char* programVersion)
{
    session() = Session{};
    JournalSettings settings;
    std::u16string error;
    if (!ReadJournalSettings(&ReadJournalKey, settings, error))
        return Refused(error);
    try {
        if (!settings.record.empty())
            return StartRecordingTo(settings.record, programVersion);
        if (!settings.replay.empty())
            return StartReplaying(settings, programVersion);
    } catch (const std::exception& e) {
        // A name the file system cannot take: said, before anything is written.
        session() = Session{};
        return Refused(u"The journal named in config.ini's [journal] section cannot be used: " + Widen(e.what()) + u".");
    }
    return {};
}
