#include "avi/frame_buffer.h"
#include "avi/movie_state.h"
#include "avi/riff_reader.h"
#include "video/screen.h"

// The palette-change record: byte 0 the first register, byte 1 the count (0 means 256),
// a 16-bit flags word, then one red, green, blue, flags record an entry.
void apply_palette_change(movie_file* file, uint32_t size)
{
    movie_state.chunk_length = size;
    uint8_t* const data = movie_state.frame_buffer;
    if (data == nullptr) {
        // No video stream header came before it: there is nowhere to read it to.
        skip_chunk(file, size);
        return;
    }
    const uint32_t taken = read_chunk_into_frame_buffer(file, size);
    if (size < 4)
        return;

    const uint16_t first = data[0];
    uint32_t count = data[1] == 0 ? 256 : data[1];
    // The record is trusted no further than its own length and the 256 registers.
    const uint32_t entries_held = ((size < taken ? size : taken) - 4) / 4;
    if (count > entries_held)
        count = entries_held;
    if (count > 256u - first)
        count = 256u - first;

    // In place, ascending: each 3-byte target lies at or below its 4-byte source.
    for (uint32_t k = 0; k < count; ++k) {
        data[4 + 3 * k] = data[4 + 4 * k] >> 2;
        data[4 + 3 * k + 1] = data[4 + 4 * k + 1] >> 2;
        data[4 + 3 * k + 2] = data[4 + 4 * k + 2] >> 2;
    }
    if (count > 0)
        set_dac_palette(first, static_cast<uint16_t>(count), data + 4);
}
