#pragma once
// Result codes: the HRESULT convention on every platform (negative = failure): on Windows
// (platform/win32/), on Linux (platform/linux/) and in the tests (platform/headless/).
#include <cstdint>

using Result = int32_t;

constexpr bool Succeeded(Result code) { return code >= 0; }
constexpr bool Failed(Result code) { return code < 0; }

// HRESULT_FROM_WIN32: a positive system error code becomes a failure in the Win32 facility;
// zero and values that already look like result codes pass through.
constexpr Result ResultFromSystemError(uint32_t error)
{
    return static_cast<int32_t>(error) <= 0 ? static_cast<Result>(error)
                                            : static_cast<Result>((error & 0xFFFFu) | 0x80070000u);
}

// The codes that more than one backend answers with, by their Windows names.
constexpr Result kInvalidArgument = static_cast<Result>(0x80070057u);   // E_INVALIDARG
// A system error, not a result code: what XInputGetState answers for an empty slot.
constexpr uint32_t kErrorDeviceNotConnected = 1167;                      // ERROR_DEVICE_NOT_CONNECTED
