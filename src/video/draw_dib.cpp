// Uncompressed frames: a DIB without header, bottom row first, rows padded to 4 bytes.
#include "avi/movie_state.h"
#include "platform/platform.h"
#include "video/dither_tables.h"
#include "video/renderers.h"

namespace {

constexpr uint16_t screen_stride = 320;

// Rows past the end of frame_buffer are not drawn: a frame larger than the buffer can
// only come from a chunk that was not read whole.
uint16_t rows_held(uint32_t stride)
{
    const uint32_t rows = stride == 0 ? 0 : movie_state.frame_buffer_capacity / stride;
    return rows < movie_state.frame_height ? static_cast<uint16_t>(rows) : movie_state.frame_height;
}

}  // namespace

void draw_dib8()
{
    const uint16_t words = static_cast<uint16_t>((movie_state.frame_width + 3) >> 2);
    const uint16_t rows = rows_held(4u * words);
    const uint8_t* source = movie_state.frame_buffer;
    uint16_t row_start = movie_state.bottom_row_offset;
    for (uint16_t j = 0; j < rows; ++j) {
        // Whole 32-bit words: a row's padding bytes land just right of the picture.
        uint16_t out = row_start;
        for (uint16_t n = 0; n < words; ++n) {
            screen_memory[out] = source[0];
            screen_memory[static_cast<uint16_t>(out + 1)] = source[1];
            screen_memory[static_cast<uint16_t>(out + 2)] = source[2];
            screen_memory[static_cast<uint16_t>(out + 3)] = source[3];
            source += 4;
            out = static_cast<uint16_t>(out + 4);
        }
        row_start = static_cast<uint16_t>(row_start - screen_stride);
    }
}

void draw_dib()
{
    const uint16_t bit_count = movie_state.bit_count;
    if (bit_count == 8) {
        draw_dib8();
        return;
    }
    const uint16_t width = movie_state.frame_width;
    const uint32_t bytes_per_pixel = bit_count == 16 ? 2 : 3;
    const uint32_t stride = (width * bytes_per_pixel + 3) & ~3u;
    const uint16_t rows = rows_held(stride);
    const bool gray = movie_state.gray_mode != 0;
    const bool dither = movie_state.dither_mode != 0;

    uint16_t row_start = movie_state.bottom_row_offset;
    for (uint16_t j = 0; j < rows; ++j) {
        const uint8_t* pixel = movie_state.frame_buffer + j * stride;
        uint16_t out = row_start;
        const unsigned row_phase = j & 1;
        if (bit_count == 16) {
            for (uint16_t i = 0; i < width; ++i, pixel += 2, ++out) {
                const uint16_t w = static_cast<uint16_t>(pixel[0] | pixel[1] << 8);
                screen_memory[out] = gray     ? static_cast<uint8_t>((w >> 2) & 0xF8)
                                     : dither ? map_555_dither(row_phase ^ (i & 1), w)
                                              : map_555_plain(w);
            }
        } else {
            for (uint16_t i = 0; i < width; ++i, pixel += 3, ++out) {
                screen_memory[out] = gray     ? pixel[1]
                                     : dither ? map_rgb_dither(row_phase ^ (i & 1), pixel[2], pixel[1], pixel[0])
                                              : map_rgb_plain(pixel[2], pixel[1], pixel[0]);
            }
        }
        row_start = static_cast<uint16_t>(row_start - screen_stride);
    }
}
