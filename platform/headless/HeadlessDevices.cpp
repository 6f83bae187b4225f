// Console, config file, result texts, system figures, raw input and controllers of the
// headless machine.
#include "platform/Console.h"
#include "platform/Ini.h"
#include "platform/Input.h"
#include "platform/ResultText.h"
#include "platform/System.h"
#include "platform/headless/HeadlessState.h"
#include "platform/portable/IniFile.h"

using headless::ScriptedEvent;
using headless::detail::state;

namespace headless::detail {
// The result can be null, so ReadRawInput checks it before it looks at the event's kind.
const ScriptedEvent* EventOf(const PlatformMessage& message);
}

namespace headless {
std::u16string ConsoleText() { return state().console; }
bool ConsoleOpened() { return state().consoleOpened; }
void SetConfigFile(std::string bytes) { state().configFile = std::move(bytes); }
void RemoveConfigFile() { state().configFile.reset(); }
// Hands out a reference, so a test can change the figures between two reads; the readers below
// copy whatever is there when they are called.
SystemFigures& System() { return state().system; }
} // namespace headless

// ---- Console.h ----

void OpenConsoleWindow(int, int) { state().consoleOpened = true; }

Result WriteConsoleText(const char16_t* text, size_t length)
{
    // Comes before the console check, so a call made with the console closed still counts towards
    // an armed failure.
    if (auto failure = headless::TakeFailure("WriteConsoleText"))
        return *failure;
    // Text written before OpenConsoleWindow is dropped, yet the call still reports success.
    if (state().consoleOpened)
        state().console.append(text, length);
    return 0;
}

// ---- Ini.h ----

namespace {
// The path must match exactly. The file is parsed afresh for each lookup, so bytes given to
// SetConfigFile in mid-run show at the next read.
std::optional<std::u16string> LookUp(const char16_t* section, const char16_t* key, const char16_t* path)
{
    // Only the program's own file exists on this machine.
    if (!state().configFile || std::u16string_view(path) != u".\\config.ini")
        return std::nullopt;
    return IniFile::Parse(*state().configFile).Find(section, key);
}
} // namespace

int32_t IniReadInt(const char16_t* section, const char16_t* key, int32_t fallback, const char16_t* path)
{
    const auto value = LookUp(section, key, path);
    // The fallback serves twice: as the answer when the lookup finds nothing, and as an argument
    // to the conversion of text that was found.
    return value ? IniValueToInt(*value, fallback) : fallback;
}

// The capacity includes the terminator, the returned length does not. An eight-character value
// read with capacity 5 is cut to its first 4 characters, a zero goes into buffer[4], and 4 is
// returned.
uint32_t IniReadString(const char16_t* section, const char16_t* key, const char16_t* fallback,
                       char16_t* buffer, uint32_t capacity, const char16_t* path)
{
    // Without this test capacity - 1 would wrap around to a huge count, and the terminator would
    // be written into a buffer with no room.
    if (capacity == 0)
        return 0;
    const auto value = LookUp(section, key, path);
    const std::u16string text = value ? *value : std::u16string(fallback ? fallback : u"");
    const uint32_t length = static_cast<uint32_t>(std::min<size_t>(text.size(), capacity - 1));
    text.copy(buffer, length);
    buffer[length] = 0;
    return length;
}

bool ParseIntegerText(const char16_t* text, int32_t& value) { return ParseIntegerWithHex(text, value); }

// ---- ResultText.h ----

bool SystemResultText(Result code, std::u16string& text)
{
    // A few texts the way a system message table has them, enough to show both paths.
    switch (static_cast<uint32_t>(code)) {
    case 0x80004005u: text = u"Unspecified error"; return true;
    case 0x80070005u: text = u"Access is denied."; return true;
    case 0x80070057u: text = u"The parameter is incorrect."; return true;
    case 0x8007000Eu: text = u"Not enough memory resources are available to complete this operation."; return true;
    case 0x80070002u: text = u"The system cannot find the file specified."; return true;
    // An unlisted code leaves the text untouched, so the caller has to supply its own wording.
    default: return false;
    }
}

// ---- System.h ----

uint64_t TickCountMs() { return state().system.tickCountMs; }

// On an armed failure the three outputs keep their old values, and the chosen code is lost because
// only false is returned.
bool ReadSystemTimes(uint64_t& idle, uint64_t& kernel, uint64_t& user)
{
    if (headless::TakeFailure("ReadSystemTimes"))
        return false;
    idle = state().system.systemIdle;
    kernel = state().system.systemKernel;
    user = state().system.systemUser;
    return true;
}

bool ReadProcessTimes(uint64_t& kernel, uint64_t& user)
{
    if (headless::TakeFailure("ReadProcessTimes"))
        return false;
    kernel = state().system.processKernel;
    user = state().system.processUser;
    return true;
}

bool ReadWorkingSetSize(uint32_t& bytes)
{
    if (headless::TakeFailure("ReadWorkingSetSize"))
        return false;
    bytes = state().system.workingSetBytes;
    return true;
}

// Unlike the bool readers above, this one passes the armed code itself back to the caller.
Result ReadTotalPhysicalMemory(uint64_t& bytes)
{
    if (auto failure = headless::TakeFailure("ReadTotalPhysicalMemory"))
        return *failure;
    bytes = state().system.totalPhysicalMemory;
    return 0;
}

// ---- Input.h ----

Result RegisterRawDevices(const RawDeviceRegistration* devices, uint32_t count)
{
    // Checked ahead of the loop, so a failed registration adds none of its devices.
    if (auto failure = headless::TakeFailure("RegisterRawDevices"))
        return *failure;
    for (uint32_t i = 0; i < count; ++i)
        state().devices.emplace_back(devices[i].usagePage, devices[i].usage);
    return 0;
}

Result ReadRawInput(const PlatformMessage& message, RawInputReport& report)
{
    const ScriptedEvent* event = headless::detail::EventOf(message);
    if (!event)
        return 1;
    // The scripted code is returned before the copy, so the caller's report stays as it was.
    if (event->kind == ScriptedEvent::Kind::UnreadableRawInput)
        return event->readResult;
    report = event->report;
    return 0;
}

uint32_t ReadControllerState(uint32_t userIndex, ControllerState& controller)
{
    if (auto failure = headless::TakeFailure("ReadControllerState"))
        return static_cast<uint32_t>(*failure);
    // The range test has to come first, since it keeps an index of 4 or more from reaching the
    // array.
    if (userIndex >= 4 || !state().controllers[userIndex])
        return 1167;   // ERROR_DEVICE_NOT_CONNECTED
    controller = *state().controllers[userIndex];
    return 0;
}
