// The one way a renderer writes screen_memory: a span of bytes from a 16-bit offset,
// wrapping from the end of the video window to its start as 16-bit offsets do.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "video/screen.h"

// Writes `count` bytes from offset `at`. `put(out, first, n)` writes bytes first to
// first + n - 1 of the span to out[0] .. out[n - 1]: it is called once for a span that stays
// inside the window and once a piece for one that crosses its end, each piece plain
// contiguous memory.
// The rare span that crosses the window's end, kept out of line so that the common one
// stays a compare and a store.
template <typename Put>
__attribute__((noinline)) void write_screen_wrapping(uint16_t at, uint32_t count, Put put)
{
    uint8_t* out = screen_memory + at;
    uint32_t room = screen_window_bytes - at;
    for (uint32_t first = 0; first < count; out = screen_memory, room = screen_window_bytes) {
        const uint32_t piece = count - first < room ? count - first : room;
        put(out, first, piece);
        first += piece;
    }
}

template <typename Put>
inline void write_screen(uint16_t at, uint32_t count, Put put)
{
    if (count <= screen_window_bytes - at)
        put(screen_memory + at, 0, count);
    else
        write_screen_wrapping(at, count, put);
}

inline void copy_to_screen(uint16_t at, const uint8_t* source, uint32_t count)
{
    write_screen(at, count, [source](uint8_t* out, uint32_t first, uint32_t n) {
        std::memcpy(out, source + first, n);
    });
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a word's low byte is its first pixel");

// One store of four bytes. The builtin by name, since the freestanding 16-bit build knows
// no std::memcpy of its own to fold, and would call the library for four bytes.
inline void store_four(uint8_t* out, uint32_t pixels) { __builtin_memcpy(out, &pixels, 4); }

// Four pixels given as a word, the first in its low byte: a row of a 4 x 4 block. Inside
// the window the word is stored whole.
inline void put_four(uint16_t at, uint32_t pixels)
{
    if (at <= screen_window_bytes - 4) {
        store_four(screen_memory + at, pixels);
        return;
    }
    write_screen_wrapping(at, 4, [pixels](uint8_t* out, uint32_t first, uint32_t n) {
        for (uint32_t c = 0; c < n; ++c)
            out[c] = static_cast<uint8_t>(pixels >> (8 * (first + c)));
    });
}

// The rows of a 4 x 4 block, the bottom one at `origin` and each next one a screen row
// above; one test for the common block, whose rows all lie inside the window.
inline void put_block(uint16_t origin, uint32_t row0, uint32_t row1, uint32_t row2, uint32_t row3)
{
    if (origin >= 3 * screen_stride && origin <= screen_window_bytes - 4) {
        uint8_t* out = screen_memory + origin;
        store_four(out, row0);
        store_four(out - screen_stride, row1);
        store_four(out - 2 * screen_stride, row2);
        store_four(out - 3 * screen_stride, row3);
        return;
    }
    put_four(origin, row0);
    put_four(static_cast<uint16_t>(origin - screen_stride), row1);
    put_four(static_cast<uint16_t>(origin - 2 * screen_stride), row2);
    put_four(static_cast<uint16_t>(origin - 3 * screen_stride), row3);
}
