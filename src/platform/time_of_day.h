// The time of day as one 32-bit millisecond count; it wraps, and only differences of two
// readings are used.
#pragma once

#include <cstdint>

#include "platform/platform.h"

inline uint32_t clock_ms()
{
    uint32_t seconds = 0;
    uint16_t milliseconds = 0;
    read_clock(&seconds, &milliseconds);
    return seconds * 1000u + milliseconds;
}
