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
std::string Bytes(size_t first, size_t last)
{
    return "bytes " + std::to_string(first) + " to " + std::to_string(last);
}

void AppendNumber(std::string& out, uint64_t value, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t ReadU32(std::string_view bytes, size_t at)
{
    Cursor in{bytes, at};
    return static_cast<uint32_t>(in.Number(4));
}

// The table of the reflected Castagnoli polynomial, one entry for each byte value.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0x82F63B78u & (0u - (crc & 1)));
        table[i] = crc;
    }
    return table;
}();

// The records of one frame, whose bytes have passed their check, appended to records; false
// and error on a record no writer of this format makes.
bool ParseFrameRecords(std::string_view bytes, size_t first, size_t end, uint32_t frame, std::vector<Record>& records,
                       std::string& error)
{
    Cursor in{bytes.substr(0, end), first};
    bool ended = false;
    while (in.Left() > 0) {
        const size_t start = in.at;
        if (ended) {
            error = "it has a corrupt record" + At(start) + ": frame " + std::to_string(frame) +
                    " holds records after its end";
            return false;
        }
        if (in.Left() < 3) {
            error = "it has a corrupt record" + At(start) + ": its head runs past the end of frame " + std::to_string(frame);
            return false;
        }
        const uint64_t kind = in.Number(1);
        const size_t size = in.Number(2);
        if (kind == 0 || kind > std::variant_size_v<Record>) {
            error = "it has a corrupt record" + At(start) + ": unknown kind " + std::to_string(kind);
            return false;
        }
        const auto kindIndex = static_cast<size_t>(kind - 1);
        const RecordKind recordKind = static_cast<RecordKind>(kind);
        if (size != PayloadSizeOf(kindIndex)) {
            error = std::string("it has a corrupt record") + At(start) + ": " + DescribeKind(recordKind) + " takes " +
                    std::to_string(PayloadSizeOf(kindIndex)) + " bytes, this one claims " + std::to_string(size);
            return false;
        }
        if (size > in.Left()) {
            error = std::string("it has a corrupt record") + At(start) + ": " + DescribeKind(recordKind) +
                    " runs past the end of frame " + std::to_string(frame);
            return false;
        }
        bool valid = true;
        Record record = Decode(kindIndex, reinterpret_cast<const unsigned char*>(bytes.data() + in.at), valid);
        if (!valid) {
            error = std::string("it has a corrupt record") + At(start) + ": " + DescribeKind(recordKind) +
                    " with a value out of range";
            return false;
        }
        if (const auto* frameEnd = std::get_if<FrameEndReading>(&record)) {
            if (frameEnd->frame != frame) {
                error = "it has a corrupt record" + At(start) + ": frame " + std::to_string(frameEnd->frame) +
                        " ends where frame " + std::to_string(frame) + " should";
                return false;
            }
            ended = true;
        }
        in.at += size;
        records.push_back(record);
    }
    if (!ended) {
        error = "it has a corrupt frame" + At(first - 4) + ": frame " + std::to_string(frame) + " has no end";
        return false;
    }
    return true;
}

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

uint32_t Crc32c(const void* data, size_t size, uint32_t crc)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = kCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void AppendHeader(std::string& out, const Header& header)
{
    const size_t start = out.size();
    out.append(kMagic, sizeof kMagic);
    AppendNumber(out, kFormatVersion, 2);
    AppendNumber(out, 2 + header.programVersion.size() + 4 + header.configText.size(), 4);
    AppendNumber(out, header.programVersion.size(), 2);
    out += header.programVersion;
    AppendNumber(out, header.configText.size(), 4);
    out += header.configText;
    AppendNumber(out, Crc32c(out.data() + start, out.size() - start), 4);
}

void AppendRecord(std::string& records, const Record& record)
{
    Writer write{records};
    std::visit(
        [&](auto payload) {
            write(static_cast<uint8_t>(payload.kKind));
            write(PayloadSize<decltype(payload)>());
            payload.Fields(write);
        },
        record);
}

void AppendFrame(std::string& out, std::string_view records)
{
    const size_t start = out.size();
    AppendNumber(out, records.size(), 4);
    out += records;
    AppendNumber(out, Crc32c(out.data() + start, out.size() - start), 4);
}

std::string EncodeJournal(const Header& header, const std::vector<Record>& records)
{
    std::string out, frame;
    AppendHeader(out, header);
    for (const Record& record : records) {
        AppendRecord(frame, record);
        if (std::holds_alternative<FrameEndReading>(record)) {
            AppendFrame(out, frame);
            frame.clear();
        }
    }
    if (!frame.empty())
        AppendFrame(out, frame);
    return out;
}

bool ParseJournal(std::string_view bytes, Journal& journal, std::string& error)
{
    if (bytes.size() > kMaxFileBytes) {
        error = "it is larger than any journal (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "it is not a Glimmerfen journal (no journal mark at byte 0)";
        return false;
    }
    Cursor in{bytes, sizeof kMagic};
    // The version before the check: a journal of an earlier format is told as such, not as damage.
    if (in.Left() < 2 + 4) {
        error = "it is truncated" + At(bytes.size()) + ", inside the header";
        return false;
    }
    const uint64_t version = in.Number(2);
    if (version < kFormatVersion) {
        error = "it was written in format version " + std::to_string(version) +
                " by an earlier Glimmerfen (the version" + At(sizeof kMagic) + "); this program reads version " +
                std::to_string(kFormatVersion) + " only: record the session again";
        return false;
    }
    if (version > kFormatVersion) {
        error = "its format version" + At(sizeof kMagic) + " is " + std::to_string(version) +
                ", which this program does not read (it reads version " + std::to_string(kFormatVersion) + ")";
        return false;
    }
    const size_t lengthAt = in.at;
    const uint64_t textsLength = in.Number(4);
    if (textsLength + 4 > in.Left()) {
        error = "its header" + At(lengthAt) + " says it ends" + At(in.at + textsLength + 3) +
                ", but the file holds only " + std::to_string(bytes.size()) + " bytes (it is truncated or damaged)";
        return false;
    }
    const size_t headerEnd = in.at + textsLength;
    if (ReadU32(bytes, headerEnd) != Crc32c(bytes.data(), headerEnd)) {
        error = "its header, " + Bytes(0, headerEnd + 3) + ", does not match the check recorded with it: the file is damaged";
        return false;
    }
    Header header;
    {
        Cursor texts{bytes.substr(0, headerEnd), in.at};
        const auto malformed = [&] {
            error = "its header" + At(lengthAt) + " is malformed: its texts do not fill the " +
                    std::to_string(textsLength) + " bytes it claims";
            return false;
        };
        if (texts.Left() < 2)
            return malformed();
        const size_t versionLength = texts.Number(2);
        if (texts.Left() < versionLength)
            return malformed();
        header.programVersion.assign(bytes.substr(texts.at, versionLength));
        texts.at += versionLength;
        if (texts.Left() < 4)
            return malformed();
        const uint64_t configLength = texts.Number(4);
        if (configLength != texts.Left())
            return malformed();
        header.configText.assign(bytes.substr(texts.at, configLength));
    }
    in.at = headerEnd + 4;

    std::vector<Record> records;
    uint32_t frames = 0;
    while (in.Left() > 0) {
        const size_t start = in.at;
        const std::string wholeFramesEnd = "; the whole frames before it end" + At(start);
        if (in.Left() < 4) {
            error = "it is truncated" + At(bytes.size()) + ": frame " + std::to_string(frames) + ", begun" +
                    At(start) + ", is cut short" + wholeFramesEnd;
            return false;
        }
        const uint64_t size = in.Number(4);
        if (size + 4 > in.Left()) {
            error = "its frame " + std::to_string(frames) + At(start) + " says it ends" + At(in.at + size + 3) +
                    ", but the file holds only " + std::to_string(bytes.size()) + " bytes (it is truncated or damaged" +
                    wholeFramesEnd + ")";
            return false;
        }
        const size_t end = in.at + size;
        if (ReadU32(bytes, end) != Crc32c(bytes.data() + start, end - start)) {
            error = "its frame " + std::to_string(frames) + ", " + Bytes(start, end + 3) +
                    ", does not match the check recorded with it: the file is damaged";
            return false;
        }
        if (!ParseFrameRecords(bytes, in.at, end, frames, records, error))
            return false;
        ++frames;
        in.at = end + 4;
    }
    if (frames == 0) {
        error = "it holds no whole frame";
        return false;
    }
    journal.header = std::move(header);
    journal.records = std::move(records);
    journal.frames = frames;
    return true;
}

} // namespace journal
