// Uncompressed frames: a DIB without header, bottom row first, each row padded to a
// multiple of 4 bytes.
#include "avi/movie_state.h"
#include "platform/platform.h"
#include "video/dither_tables.h"
#include "video/frame_data.h"
#include "video/renderers.h"

namespace {

// Rows past the buffer's room are not drawn: their bytes were never read. For a depth the
// player does not know, rows past the chunk's own data are not drawn either.
uint16_t rows_held(uint32_t stride, uint32_t bytes)
{
    const uint32_t rows = stride == 0 ? 0 : bytes / stride;
    return rows < movie_state.frame_height ? static_cast<uint16_t>(rows) : movie_state.frame_height;
}

// One loop a path: the pixel's mapping is fixed before the first row, so no pixel pays
// for the options. `map` takes the pixel's bytes and its dither phase.
template <uint32_t bytes_per_pixel, typename Map>
void draw_rows(uint16_t rows, Map map)
{
    const uint16_t width = movie_state.frame_width;
    const uint32_t stride = (width * bytes_per_pixel + 3) & ~3u;
    uint16_t row_start = movie_state.bottom_row_offset;
    for (uint16_t j = 0; j < rows; ++j) {
        const uint8_t* pixel = movie_state.frame_buffer + j * stride;
        const unsigned row_phase = j & 1;
        uint16_t out = row_start;
        for (uint16_t i = 0; i < width; ++i, pixel += bytes_per_pixel, ++out)
            screen_memory[out] = map(pixel, row_phase ^ (i & 1));
        row_start = static_cast<uint16_t>(row_start - screen_stride);
    }
}

template <uint32_t bytes_per_pixel>
void draw_true_colour(uint16_t rows)
{
    // 24 bits: blue, green, red; 32 bits: blue, green, red, unused.
    if (movie_state.gray_mode)
        draw_rows<bytes_per_pixel>(rows, [](const uint8_t* p, unsigned) { return p[1]; });
    else if (movie_state.dither_mode)
        draw_rows<bytes_per_pixel>(rows, [](const uint8_t* p, unsigned phase) {
            return map_rgb_dither(phase, p[2], p[1], p[0]);
        });
    else
        draw_rows<bytes_per_pixel>(rows, [](const uint8_t* p, unsigned) {
            return map_rgb_plain(p[2], p[1], p[0]);
        });
}

void draw_555(uint16_t rows)
{
    auto word = [](const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); };
    if (movie_state.gray_mode)
        draw_rows<2>(rows, [word](const uint8_t* p, unsigned) {
            return static_cast<uint8_t>((word(p) >> 2) & 0xF8);
        });
    else if (movie_state.dither_mode)
        draw_rows<2>(rows, [word](const uint8_t* p, unsigned phase) { return map_555_dither(phase, word(p)); });
    else
        draw_rows<2>(rows, [word](const uint8_t* p, unsigned) { return map_555_plain(word(p)); });
}

// 1, 2 and 4 bits a pixel: palette indices packed from the byte's top bits down.
void draw_packed_indices(unsigned bits)
{
    const uint16_t width = movie_state.frame_width;
    const uint32_t stride = ((width * bits + 31) / 32) * 4;
    const uint16_t rows = rows_held(stride, movie_state.frame_buffer_room);
    const unsigned per_byte = 8 / bits;
    const uint8_t mask = static_cast<uint8_t>((1u << bits) - 1);
    uint16_t row_start = movie_state.bottom_row_offset;
    for (uint16_t j = 0; j < rows; ++j) {
        const uint8_t* row = movie_state.frame_buffer + j * stride;
        uint16_t out = row_start;
        for (uint16_t i = 0; i < width; ++i, ++out) {
            const unsigned shift = 8 - bits * (i % per_byte + 1);
            screen_memory[out] = static_cast<uint8_t>((row[i / per_byte] >> shift) & mask);
        }
        row_start = static_cast<uint16_t>(row_start - screen_stride);
    }
}

}  // namespace

void draw_dib8()
{
    // A width or height of 0 draws nothing (the word and row counts are tested first).
    const uint16_t words = static_cast<uint16_t>((movie_state.frame_width + 3) >> 2);
    const uint16_t rows = rows_held(4u * words, movie_state.frame_buffer_room);
    const uint8_t* source = movie_state.frame_buffer;
    uint16_t row_start = movie_state.bottom_row_offset;
    for (uint16_t j = 0; j < rows; ++j) {
        // Whole 32-bit words: a row's padding bytes land just right of the picture.
        uint16_t out = row_start;
        for (uint16_t n = 0; n < words; ++n, source += 4, out = static_cast<uint16_t>(out + 4)) {
            screen_memory[out] = source[0];
            screen_memory[static_cast<uint16_t>(out + 1)] = source[1];
            screen_memory[static_cast<uint16_t>(out + 2)] = source[2];
            screen_memory[static_cast<uint16_t>(out + 3)] = source[3];
        }
        row_start = static_cast<uint16_t>(row_start - screen_stride);
    }
}

void draw_dib()
{
    const uint32_t room = movie_state.frame_buffer_room;
    const uint16_t width = movie_state.frame_width;
    switch (movie_state.bit_count) {
    case 8:
        draw_dib8();
        break;
    case 1:
    case 2:
    case 4:
        draw_packed_indices(movie_state.bit_count);
        break;
    case 16:
        draw_555(rows_held((width * 2u + 3) & ~3u, room));
        break;
    case 32:
        draw_true_colour<4>(rows_held(width * 4u, room));
        break;
    case 24:
        draw_true_colour<3>(rows_held((width * 3u + 3) & ~3u, room));
        break;
    default: {
        // Not a DIB depth: read as 24-bit pixels, but only as far as the chunk's data.
        const uint32_t data = frame_data_end();
        draw_true_colour<3>(rows_held((width * 3u + 3) & ~3u, data));
        break;
    }
    }
}
