// The [journal] keys: notes cut, speeds and frame numbers checked, file names checked for text
// that names no file. Implements JournalSettings.h.
#include "platform/journal/JournalSettings.h"
#include "platform/portable/IniFile.h"
#include <cmath>

namespace {

// The blanks of a [journal] value: a note starts at a semicolon after one.
bool IsSpaceOrTab(char16_t c) { return c == u' ' || c == u'\t'; }

// The speeds a player may write, and how they are written.
struct Pace {
    const char16_t* text;
    double speed;
};
// The 0.0 beside "max" is a marker, not a rate: SpeedText turns any pace of zero or below back
// into "max".
constexpr Pace kPaces[] = {{u"0.25", 0.25}, {u"0.5", 0.5}, {u"1", 1.0}, {u"2", 2.0}, {u"4", 4.0}, {u"max", 0.0}};

} // namespace

std::u16string WithoutNote(std::u16string value)
{
    for (size_t i = 0; i < value.size(); ++i)
        if (value[i] == u';' && (i == 0 || IsSpaceOrTab(value[i - 1]))) {
            value.resize(i);
            break;
        }
    while (!value.empty() && IsSpaceOrTab(value.back()))
        value.pop_back();
    return value;
}

bool ReadJournalSettings(const JournalKeyReader& readKey, JournalSettings& settings, std::u16string& error)
{
    std::u16string tooLong;   // the first key whose value is longer than any name
    const auto value = [&](const char16_t* key) {
        const std::optional<std::u16string> raw = readKey(key);
        if (!raw && tooLong.empty())
            tooLong = key;
        return WithoutNote(raw.value_or(u""));
    };
    const auto refusedAsTooLong = [&] {
        const std::string longest = std::to_string(kLongestJournalName);
        error = u"config.ini's [journal] " + tooLong + u"= is longer than any file name can be (over " +
                std::u16string(longest.begin(), longest.end()) + u" characters): name a file with a shorter path.";
        return false;
    };
    JournalSettings read;
    read.record = value(u"Record");
    read.replay = value(u"Replay");
    if (!tooLong.empty())
        return refusedAsTooLong();
    if (!read.record.empty() && !read.replay.empty()) {
        error = u"config.ini sets both Record and Replay in [journal]: a run either records or replays, not both.";
        return false;
    }
    for (const std::u16string* name : {&read.record, &read.replay}) {
        const std::u16string problem = name->empty() ? u"" : FileNameProblem(*name);
        if (!problem.empty()) {
            error = u"config.ini's [journal] " + std::u16string(name == &read.record ? u"Record" : u"Replay") +
                    u" names no file that can be opened: " + problem + u".";
            return false;
        }
    }
    if (read.replay.empty()) {
        settings = std::move(read);
        return true;
    }

    const std::u16string pace = value(u"Pace");
    if (!pace.empty()) {
        const Pace* found = nullptr;
        for (const Pace& p : kPaces)
            if (SameIniName(pace, p.text))
                found = &p;
        if (!found) {
            error = u"config.ini's [journal] Pace=" + pace + u" is not a speed this program knows: write 0.25, 0.5, 1, 2, 4 or max.";
            return false;
        }
        read.pace = found->speed;
    }

    const std::u16string stop = value(u"Stop");
    if (!stop.empty()) {
        uint64_t frame = 0;
        bool digits = stop.size() <= 10;
        for (char16_t c : stop) {
            digits = digits && c >= u'0' && c <= u'9';
            frame = frame * 10 + static_cast<uint64_t>(c - u'0');
        }
        if (!digits || frame > UINT32_MAX) {
            error = u"config.ini's [journal] Stop=" + stop + u" is not a frame number: write the frame to pause at, such as Stop=567.";
            return false;
        }
        read.stop = static_cast<uint32_t>(frame);
    }

    const std::u16string hold = value(u"Hold");
    if (!tooLong.empty())
        return refusedAsTooLong();
    if (!hold.empty())
        read.hold = IniValueToInt(hold, 0) != 0;   // read as the profile functions read a number
    settings = std::move(read);
    return true;
}

// Returns empty text when every surrogate is properly paired; otherwise a phrase that
// ReadJournalSettings puts into its error.
std::u16string FileNameProblem(const std::u16string& name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
            ++i;   // a whole pair
            continue;
        }
        // Reached by a high half with no low half after it, including at the end of the name, or
        // by a low half with no high half before it.
        if (c >= 0xD800 && c <= 0xDFFF)
            return u"it holds bytes that are not text (half of a UTF-16 surrogate pair, such as the UTF-8 bytes ED A0 80), "
                   u"so config.ini is not saved as UTF-8 or UTF-16";
    }
    return {};
}

std::u16string SpeedText(double pace)
{
    // Must come first, as it keeps zero out of the division below.
    if (pace <= 0)
        return u"max";
    if (pace >= 1) {
        const std::string whole = std::to_string(static_cast<int>(std::lround(pace)));
        return std::u16string(whole.begin(), whole.end()) + u"x";
    }
    // Slow speeds show as a rounded fraction: 0.25 gives 1 / 0.25 = 4, hence "1/4x".
    const std::string divisor = std::to_string(static_cast<int>(std::lround(1.0 / pace)));
    return u"1/" + std::u16string(divisor.begin(), divisor.end()) + u"x";
}
