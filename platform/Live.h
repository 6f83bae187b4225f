#pragma once
// The readings from outside, as the backend takes them from the system. Each backend defines
// these; the program calls the names of platform/*.h, which the session journal
// (platform/journal/) defines: for config.ini's [journal] Record=<file> it passes each call
// through here and writes down what came back, frame by frame; for Replay=<file> it answers
// from the journal instead, so the run repeats exactly; with neither it only passes the call on.
// Every backend gets it at once. Nothing else of a backend is read twice.
#include "platform/Input.h"
#include "platform/Window.h"
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace live {

int64_t ElapsedClockMs();
uint64_t TickCountMs();
bool ReadSystemTimes(uint64_t& idle, uint64_t& kernel, uint64_t& user);
bool ReadProcessTimes(uint64_t& kernel, uint64_t& user);
bool ReadWorkingSetSize(uint32_t& bytes);
Result ReadTotalPhysicalMemory(uint64_t& bytes);

void CreateMainWindow(const MainWindowDesc& desc, WindowProcedure procedure, void* context);
WindowRect DesktopRect();
bool PeekNextMessage(PlatformMessage& message);
void TranslateAndDispatch(const PlatformMessage& message);
void PostQuit(int32_t exitCode);

RawInputRead ReadRawInput(const PlatformMessage& message, RawInputReport& report);
uint32_t ReadControllerState(uint32_t userIndex, ControllerState& state);

int32_t IniReadInt(const char16_t* section, const char16_t* key, int32_t fallback, const char16_t* path);
uint32_t IniReadString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* buffer,
                       uint32_t capacity, const char16_t* path);
// The INI file's bytes as they are (nullopt when it cannot be read): what a journal keeps of it.
std::optional<std::string> IniFileBytes(const char16_t* path);
// The file those bytes are read from, as the file system names it: what a journal is never
// written over.
std::filesystem::path IniFileOnDisk(const char16_t* path);

} // namespace live
