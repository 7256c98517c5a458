// Conventional memory: the arena behind far pointers and video memory.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Real-mode addresses reach FFFF:FFFF = 10FFEFh (the high memory area past 1 MiB, as on an
// AT with the A20 line enabled); the arena has a further 64 KiB beyond that, so a far
// pointer indexed with a 16-bit offset stays inside it whatever its segment.
inline constexpr uint32_t arena_bytes = 0x120000;
inline constexpr uint32_t video_window = 0xA0000;
inline constexpr uint32_t video_window_bytes = 0x10000;

// The first paragraph the far heap hands out: DOS and the program occupy the 64 KiB below.
inline constexpr uint16_t far_heap_first_segment = 0x1000;
// The heap ends where video memory begins, at 640 KiB.
inline constexpr uint32_t far_heap_end_segment = video_window >> 4;

uint8_t* arena_base();
// Clears the whole arena and empties the far heap.
void reset_memory();

// The next paragraph-aligned block of the far heap, or {0, 0} when the heap is short or
// no bytes are asked for.
far_pointer far_heap_take(uint32_t bytes);
inline uint32_t physical_address(far_pointer p) { return uint32_t{p.segment} * 16 + p.offset; }
