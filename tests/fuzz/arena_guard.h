// Marks parts of the virtual PC's 1 MiB arena as out of bounds for AddressSanitizer, so that
// a decoder writing past video memory, or reading where no buffer lies, is reported at the
// faulty access instead of landing silently in the one big array.
#pragma once

#include <cstddef>
#include <cstdint>

#include <sanitizer/asan_interface.h>

#include "platform/pc/memory.h"

// Everything above the 64 KiB video window: no buffer of the player lies there.
inline void guard_above_video()
{
    uint8_t* const above = arena_base() + video_window + video_window_bytes;
    ASAN_POISON_MEMORY_REGION(above, arena_bytes - (video_window + video_window_bytes));
}

// Everything but the video window, for a renderer whose frame lives outside the arena.
inline void guard_all_but_video()
{
    ASAN_POISON_MEMORY_REGION(arena_base(), video_window);
    guard_above_video();
}

// Before a boot, which clears the whole arena.
inline void unguard_arena() { ASAN_UNPOISON_MEMORY_REGION(arena_base(), arena_bytes); }
