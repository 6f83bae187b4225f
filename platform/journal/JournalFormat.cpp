/*
 * Turns journal headers and records into bytes and back. Sizer, Writer and Reader each walk the
 * same Fields list of a payload, so its size, encoding and decoding cannot drift apart. Tables
 * built from the Record variant lead from a kind's code to its payload size and decoder.
 * ParseJournal checks kind, size and remaining bytes before it decodes a record, because the
 * decoder itself does no bounds checks.
 */
#include "platform/journal/JournalFormat.h"
#include <cstring>
#include <type_traits>

namespace journal {

namespace {

// The largest value each enumeration in a record may hold: anything above is a corrupt record,
// not a message kind this program has never heard of.
constexpr uint32_t Largest(MessageKind) { return static_cast<uint32_t>(MessageKind::Other); }
constexpr uint32_t Largest(WindowEventKind) { return static_cast<uint32_t>(WindowEventKind::Other); }
constexpr uint32_t Largest(RawInputType) { return static_cast<uint32_t>(RawInputType::OtherDevice); }
constexpr uint32_t Largest(RawInputRead::Outcome) { return static_cast<uint32_t>(RawInputRead::Outcome::Incomplete); }

// Enumerations and bools go to the file as one byte, whatever their type's size.
template <class T> constexpr size_t WireSize()
{
    // One byte is enough only while enumerators stay at 255 or below; Writer drops higher bits
    // without a word.
    if constexpr (std::is_enum_v<T> || std::is_same_v<T, bool>)
        return 1;
    else
        return sizeof(T);
}

struct Writer {
    std::string& out;
    // Goes through the unsigned type of the same width, so negative numbers keep their bit
    // pattern: an int32_t of -2 becomes 0xFFFFFFFE and is written FE FF FF FF. Shifting, rather
    // than copying memory, fixes the byte order on any machine.
    template <class T> void operator()(const T& value)
    {
        uint64_t bits = 0;
        if constexpr (std::is_enum_v<T> || std::is_same_v<T, bool>)
            bits = static_cast<uint64_t>(value);
        else
            bits = static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
        for (size_t i = 0; i < WireSize<T>(); ++i)
            out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
};

// Ignores the values, so a default-constructed payload is enough to measure its kind.
struct Sizer {
    size_t size = 0;
    template <class T> void operator()(const T&) { size += WireSize<T>(); }
};

// Reads fields from a payload whose size has been checked; flags values no writer could produce.
struct Reader {
    // Moves on with each field and knows no end: the caller must have made sure the whole payload
    // is there.
    const unsigned char* at;
    // Once false it stays false; the remaining fields are still read, and the caller throws the
    // record away.
    bool valid = true;
    template <class T> void operator()(T& value)
    {
        uint64_t bits = 0;
        for (size_t i = 0; i < WireSize<T>(); ++i)
            bits |= static_cast<uint64_t>(*at++) << (8 * i);
        if constexpr (std::is_same_v<T, bool>) {
            valid = valid && bits <= 1;
            value = bits != 0;
        } else if constexpr (std::is_enum_v<T>) {
            // The empty value just picks the overload of Largest. An enumeration without one does
            // not compile, and one that gains a member above its bound needs the bound raised, or
            // good records are refused.
            valid = valid && bits <= Largest(T{});
            value = static_cast<T>(bits);
        } else {
            value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
        }
    }
};

// The sum must fit 16 bits. The largest list, FrameEndReading, takes 4 + 16 * 8 = 132 bytes.
template <class Payload> uint16_t PayloadSize()
{
    Sizer sizer;
    Payload().Fields(sizer);
    return static_cast<uint16_t>(sizer.size);
}

// The record kinds in file order of their codes: index = kind - 1.
template <size_t... I> constexpr bool KindsInOrder(std::index_sequence<I...>)
{
    // Clock, code 1, must sit at index 0, and FrameEnd, code 13, at index 12. Otherwise kind - 1
    // would pick another type's size and decoder.
    return ((static_cast<size_t>(std::variant_alternative_t<I, Record>::kKind) == I + 1) && ...);
}
static_assert(KindsInOrder(std::make_index_sequence<std::variant_size_v<Record>>()),
              "the variant's alternatives follow the kinds' codes");

uint16_t PayloadSizeOf(size_t kindIndex)
{
    // Filled once, on the first call. The index is not checked here, so the caller must have ruled
    // out unknown kinds.
    static const auto sizes = []<size_t... I>(std::index_sequence<I...>) {
        return std::array<uint16_t, sizeof...(I)>{PayloadSize<std::variant_alternative_t<I, Record>>()...};
    }(std::make_index_sequence<std::variant_size_v<Record>>());
    return sizes[kindIndex];
}

// Returns the variant rather than the payload type, so that all instances share one signature and
// fit in Decode's table.
template <size_t I> Record DecodeAs(const unsigned char* payload, bool& valid)
{
    std::variant_alternative_t<I, Record> value;
    Reader reader{payload};
    value.Fields(reader);
    valid = reader.valid;
    return value;
}

Record Decode(size_t kindIndex, const unsigned char* payload, bool& valid)
{
    static const auto decoders = []<size_t... I>(std::index_sequence<I...>) {
        return std::array<Record (*)(const unsigned char*, bool&), sizeof...(I)>{&DecodeAs<I>...};
    }(std::make_index_sequence<std::variant_size_v<Record>>());
    return decoders[kindIndex](payload, valid);
}

// Little-endian reads of the header, each checked against what is left.
struct Cursor {
    std::string_view bytes;
    size_t at = 0;
    // Relies on at never passing the end; the unsigned difference would wrap to a huge number.
    size_t Left() const { return bytes.size() - at; }
    // Does not check the length itself: compare Left() with size before calling.
    uint64_t Number(size_t size)
    {
        uint64_t value = 0;
        for (size_t i = 0; i < size; ++i)
            value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        at += size;
        return value;
    }
};

std::string At(size_t offset) { return " at byte " + std::to_string(offset); }

} // namespace

// Passing an earlier result as hash continues it, so two blocks hashed in turn give the same value
// as both joined. With size 0 the hash comes back unchanged.
uint64_t Fnv1a(const void* data, size_t size, uint64_t hash)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

RecordKind KindOf(const Record& record)
{
    return std::visit([](const auto& payload) { return std::decay_t<decltype(payload)>::kKind; }, record);
}

const char* DescribeKind(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Clock: return "a clock reading";
    case RecordKind::TickCount: return "a tick count";
    case RecordKind::SystemTimes: return "the system's processor times";
    case RecordKind::ProcessTimes: return "the process's processor times";
    case RecordKind::WorkingSet: return "the working set";
    case RecordKind::TotalMemory: return "the memory status";
    case RecordKind::Desktop: return "the desktop's size";
    case RecordKind::Message: return "a message from the queue";
    case RecordKind::WindowEvent: return "a window event";
    case RecordKind::Dispatched: return "the end of a message's dispatch";
    case RecordKind::RawInput: return "a raw-input report";
    case RecordKind::Controller: return "a controller's state";
    case RecordKind::FrameEnd: return "the end of a frame";
    }
    return "an unknown record";
}

// The order must match the reads in ParseJournal. The version text must fit a 16-bit length and
// the config text a 32-bit one, since the casts drop higher bits.
void AppendHeader(std::string& out, const Header& header)
{
    Writer write{out};
    out.append(kMagic, sizeof kMagic);
    write(kFormatVersion);
    write(static_cast<uint16_t>(header.programVersion.size()));
    out += header.programVersion;
    write(static_cast<uint32_t>(header.configText.size()));
    out += header.configText;
    write(Fnv1a(header.configText.data(), header.configText.size()));
}

void AppendRecord(std::string& out, const Record& record)
{
    Writer write{out};
    // The payload is taken by value because Fields is not const while the record is. A clock
    // reading comes out as 01, 08 00 and eight bytes, 11 in all.
    std::visit(
        [&](auto payload) {
            write(static_cast<uint8_t>(payload.kKind));
            write(PayloadSize<decltype(payload)>());
            payload.Fields(write);
        },
        record);
}

bool ParseJournal(std::string_view bytes, Journal& journal, std::string& error)
{
    if (bytes.size() > kMaxFileBytes) {
        error = "it is larger than any journal (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    Cursor in{bytes};
    const auto truncated = [&](const char* what) {
        error = "it is truncated" + At(bytes.size()) + ", inside " + what;
        return false;
    };
    if (in.Left() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "it is not a Glimmerfen journal (no journal mark at byte 0)";
        return false;
    }
    in.at = sizeof kMagic;
    // Two bytes of format version and two of the version text's length.
    if (in.Left() < 4)
        return truncated("the header");
    const uint64_t version = in.Number(2);
    if (version != kFormatVersion) {
        error = "its format version is " + std::to_string(version) + "; this program reads version " +
                std::to_string(kFormatVersion);
        return false;
    }
    Header header;
    const size_t versionLength = in.Number(2);
    if (in.Left() < versionLength)
        return truncated("the program's version");
    header.programVersion.assign(bytes.substr(in.at, versionLength));
    in.at += versionLength;
    if (in.Left() < 4)
        return truncated("the header");
    const uint64_t configLength = in.Number(4);
    // Checked before substr, which would quietly shorten the text to what the file still has.
    if (configLength > in.Left()) {
        error = "its config.ini text" + At(in.at) + " claims " + std::to_string(configLength) + " bytes; only " +
                std::to_string(in.Left()) + " remain in the file";
        return false;
    }
    const size_t configStart = in.at;
    header.configText.assign(bytes.substr(in.at, configLength));
    in.at += configLength;
    if (in.Left() < 8)
        return truncated("the header");
    if (in.Number(8) != Fnv1a(header.configText.data(), header.configText.size())) {
        error = "its config.ini text" + At(configStart) + " does not match the checksum recorded with it";
        return false;
    }

    std::vector<Record> records;
    uint32_t frames = 0;
    // Offset just after the last frame end seen, or after the header while there is none.
    size_t frameStart = in.at;
    while (in.Left() > 0) {
        const size_t start = in.at;
        if (in.Left() < 3)
            return truncated("a record's head");
        const uint64_t kind = in.Number(1);
        const size_t size = in.Number(2);
        // Zero has to be refused too, as kind - 1 would wrap around.
        if (kind == 0 || kind > std::variant_size_v<Record>) {
            error = "it has a corrupt record" + At(start) + ": unknown kind " + std::to_string(kind);
            return false;
        }
        const auto kindIndex = static_cast<size_t>(kind - 1);
        const RecordKind recordKind = static_cast<RecordKind>(kind);
        // Together with the check against Left() below, this keeps Reader inside the file.
        if (size != PayloadSizeOf(kindIndex)) {
            error = std::string("it has a corrupt record") + At(start) + ": " + DescribeKind(recordKind) + " takes " +
                    std::to_string(PayloadSizeOf(kindIndex)) + " bytes, this one claims " + std::to_string(size);
            return false;
        }
        if (size > in.Left())
            return truncated(DescribeKind(recordKind));
        bool valid = true;
        Record record = Decode(kindIndex, reinterpret_cast<const unsigned char*>(bytes.data() + in.at), valid);
        if (!valid) {
            error = std::string("it has a corrupt record") + At(start) + ": " + DescribeKind(recordKind) +
                    " with a value out of range";
            return false;
        }
        if (const auto* end = std::get_if<FrameEndReading>(&record)) {
            // Frames count from 0 without gaps: the third frame end must carry 2.
            if (end->frame != frames) {
                error = "it has a corrupt record" + At(start) + ": frame " + std::to_string(end->frame) +
                        " ends where frame " + std::to_string(frames) + " should";
                return false;
            }
            ++frames;
            // The cursor still stands at the start of the payload, hence the added size.
            frameStart = in.at + size;
        }
        in.at += size;
        records.push_back(record);
    }
    // Bytes after the last frame end belong to an unfinished frame. A file with a header alone
    // passes here and is caught by the next check.
    if (frameStart != bytes.size()) {
        error = "it is truncated" + At(bytes.size()) + ": frame " + std::to_string(frames) + ", begun" +
                At(frameStart) + ", has no end";
        return false;
    }
    if (frames == 0) {
        error = "it holds no whole frame";
        return false;
    }
    // Filled in last, from locals, so that each failure above leaves the caller's journal
    // untouched.
    journal.header = std::move(header);
    journal.records = std::move(records);
    journal.frames = frames;
    return true;
}

} // namespace journal
