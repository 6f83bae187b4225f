#pragma once
// The session journal's file format, the only place it is described.
//
// All numbers are little-endian. A journal is a header and then frames, one after another:
//
//   header   8 bytes   "GLMFJRNL"
//            u16       format version (kFormatVersion)
//            u32 n     the size of the header's texts, which follow:
//              u16 m     the program's version, m bytes of ASCII ("0.1.0")
//              u32 m     the config.ini the run used, m bytes as they were on disk
//            u32       CRC-32C of every byte of the header before it
//   frame    u32 n     the size of the frame's records, which follow:
//              record    u8 kind (RecordKind), u16 payload size (fixed for each kind: the
//                        structs below, field by field), the payload
//            u32       CRC-32C of the frame's size and its records
//
// The checks come first: a header or frame whose bytes do not match its check is damaged, and
// nothing of it is read. A frame's records are in the order the program read them, and its last
// is its FrameEnd record; the file ends after a frame (a file that stops anywhere else is
// truncated). Window events are written where the window procedure heard them, which may be
// inside any other reading (Windows sends some messages from within PeekMessage); a replay hands
// them to the procedure before it answers the next reading.
#include "platform/Input.h"
#include "platform/Window.h"
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace journal {

inline constexpr char kMagic[8] = {'G', 'L', 'M', 'F', 'J', 'R', 'N', 'L'};
// 2: the physics and the camera take their sines, arc tangents and powers from the correctly
// rounded functions; a session of version 1 stepped other bits, and would not replay.
// 3: the camera's follow factor is taken in double precision (a correctly rounded double power),
// which moves the movement yaw and so every digest of a session of version 2.
// 4: the header and each frame carry a CRC-32C, so damage is refused as damage.
inline constexpr uint16_t kFormatVersion = 4;
// Nothing this program records comes near it; a larger file is not a journal of ours.
inline constexpr uint64_t kMaxFileBytes = uint64_t{1} << 31;
inline constexpr size_t kDigestParts = 16;

enum class RecordKind : uint8_t {
    Clock = 1, TickCount, SystemTimes, ProcessTimes, WorkingSet, TotalMemory, Desktop,
    Message, WindowEvent, Dispatched, RawInput, Controller, FrameEnd,
};

// Each payload lists its fields once, in file order, for the writer, the reader and the size.
struct ClockReading {          // ElapsedClockMs
    static constexpr RecordKind kKind = RecordKind::Clock;
    int64_t ms = 0;
    template <class Io> void Fields(Io& io) { io(ms); }
};
struct TickCountReading {      // TickCountMs
    static constexpr RecordKind kKind = RecordKind::TickCount;
    uint64_t ms = 0;
    template <class Io> void Fields(Io& io) { io(ms); }
};
struct SystemTimesReading {    // ReadSystemTimes
    static constexpr RecordKind kKind = RecordKind::SystemTimes;
    bool ok = false;
    uint64_t idle = 0, kernel = 0, user = 0;
    template <class Io> void Fields(Io& io) { io(ok), io(idle), io(kernel), io(user); }
};
struct ProcessTimesReading {   // ReadProcessTimes
    static constexpr RecordKind kKind = RecordKind::ProcessTimes;
    bool ok = false;
    uint64_t kernel = 0, user = 0;
    template <class Io> void Fields(Io& io) { io(ok), io(kernel), io(user); }
};
struct WorkingSetReading {     // ReadWorkingSetSize
    static constexpr RecordKind kKind = RecordKind::WorkingSet;
    bool ok = false;
    uint32_t bytes = 0;
    template <class Io> void Fields(Io& io) { io(ok), io(bytes); }
};
struct TotalMemoryReading {    // ReadTotalPhysicalMemory
    static constexpr RecordKind kKind = RecordKind::TotalMemory;
    int32_t result = 0;
    uint64_t bytes = 0;
    template <class Io> void Fields(Io& io) { io(result), io(bytes); }
};
struct DesktopReading {        // DesktopRect
    static constexpr RecordKind kKind = RecordKind::Desktop;
    WindowRect rect;
    template <class Io> void Fields(Io& io) { io(rect.left), io(rect.top), io(rect.right), io(rect.bottom); }
};
struct MessageReading {        // PeekNextMessage; the message's own bytes are the backend's and stay out
    static constexpr RecordKind kKind = RecordKind::Message;
    bool got = false;
    MessageKind kind = MessageKind::Other;
    int32_t exitCode = 0;
    template <class Io> void Fields(Io& io) { io(got), io(kind), io(exitCode); }
};
struct WindowEventReading {    // what the window procedure was told
    static constexpr RecordKind kKind = RecordKind::WindowEvent;
    WindowEvent event;
    template <class Io> void Fields(Io& io) { io(event.kind), io(event.virtualKey); }
};
struct DispatchedReading {     // TranslateAndDispatch returned: its window events are all before it
    static constexpr RecordKind kKind = RecordKind::Dispatched;
    template <class Io> void Fields(Io&) {}
};
struct RawInputReading {       // ReadRawInput
    static constexpr RecordKind kKind = RecordKind::RawInput;
    RawInputRead read;
    RawInputReport report;
    template <class Io> void Fields(Io& io)
    {
        io(read.outcome), io(read.lastError), io(report.type), io(report.keyboard.virtualKey),
            io(report.keyboard.message), io(report.mouse.buttonFlags), io(report.mouse.buttonData),
            io(report.mouse.lastX), io(report.mouse.lastY);
    }
};
struct ControllerReading {     // ReadControllerState
    static constexpr RecordKind kKind = RecordKind::Controller;
    uint32_t userIndex = 0;
    uint32_t result = 0;
    ControllerState state;
    template <class Io> void Fields(Io& io)
    {
        io(userIndex), io(result), io(state.packetNumber), io(state.buttons), io(state.leftTrigger),
            io(state.rightTrigger), io(state.thumbLX), io(state.thumbLY), io(state.thumbRX), io(state.thumbRY);
    }
};
struct FrameEndReading {       // the program's state after the frame, hashed part by part
    static constexpr RecordKind kKind = RecordKind::FrameEnd;
    uint32_t frame = 0;
    std::array<uint64_t, kDigestParts> parts{};
    template <class Io> void Fields(Io& io)
    {
        io(frame);
        for (uint64_t& part : parts)
            io(part);
    }
};

using Record = std::variant<ClockReading, TickCountReading, SystemTimesReading, ProcessTimesReading,
                            WorkingSetReading, TotalMemoryReading, DesktopReading, MessageReading,
                            WindowEventReading, DispatchedReading, RawInputReading, ControllerReading,
                            FrameEndReading>;

// A human name for a record's kind, for the replay's messages ("a clock reading").
const char* DescribeKind(RecordKind kind);
RecordKind KindOf(const Record& record);

struct Header {
    std::string programVersion;
    std::string configText;
};

// The writer. A frame's records are encoded one after another by AppendRecord into a buffer of
// their own, its FrameEnd last; AppendFrame then adds them to the journal with their size and
// check. Everything a journal holds is written through these three.
void AppendHeader(std::string& out, const Header& header);
void AppendRecord(std::string& records, const Record& record);
void AppendFrame(std::string& out, std::string_view records);

struct Journal {
    Header header;
    std::vector<Record> records;
    uint32_t frames = 0;   // FrameEnd records
};

// A whole journal: the header, then one frame for each FrameEnd and the records before it.
// Records after the last FrameEnd make a last frame without its end, which a reader refuses.
std::string EncodeJournal(const Header& header, const std::vector<Record>& records);

// Reads a whole journal. On any fault: false and error says what is wrong and where (a byte
// offset, or the bytes from one offset to another); nothing else is changed then.
bool ParseJournal(std::string_view bytes, Journal& journal, std::string& error);

// CRC-32C (Castagnoli), as the checks of the header and frames; crc continues an earlier one.
uint32_t Crc32c(const void* data, size_t size, uint32_t crc = 0);

uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = 14695981039346656037ull);

} // namespace journal
