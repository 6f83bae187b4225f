#pragma once
// The keys config.ini binds by default, in Windows numbering, for the scripted runs.
#include <cstdint>

constexpr uint16_t kW = 0x57, kA = 0x41, kS = 0x53, kD = 0x44, kShift = 0xA0, kSpace = 0x20;
