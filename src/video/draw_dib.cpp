// Uncompressed frames: a DIB without header, bottom row first, each row padded to a
// multiple of 4 bytes.
#include <cstring>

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
// for the options. `map` takes the pixel's bytes and its dither phase. A row that stays
// inside the video segment (every row of a picture that fits the screen) is written
// through a plain pointer; one that would run past its end wraps as 16-bit offsets do.
// The frame and the screen never overlap: saying so lets the compiler work on many pixels
// at once.
template <uint32_t bytes_per_pixel, typename Map>
void map_row(uint8_t* __restrict out, const uint8_t* __restrict pixel, uint16_t width, unsigned row_phase, Map map)
{
    for (size_t i = 0; i < width; ++i)
        out[i] = map(pixel + i * bytes_per_pixel, row_phase ^ static_cast<unsigned>(i & 1));
}

template <uint32_t bytes_per_pixel, typename Map>
void draw_rows(uint16_t rows, Map map)
{
    const uint16_t width = movie_state.frame_width;
    const uint32_t stride = (width * bytes_per_pixel + 3) & ~3u;
    uint16_t row_start = movie_state.bottom_row_offset;
    for (uint16_t j = 0; j < rows; ++j) {
        const uint8_t* pixel = movie_state.frame_buffer + j * stride;
        const unsigned row_phase = j & 1;
        if (row_start + width <= 0x10000u) {
            map_row<bytes_per_pixel>(screen_memory + row_start, pixel, width, row_phase, map);
        } else {
            uint16_t out = row_start;
            for (uint16_t i = 0; i < width; ++i, pixel += bytes_per_pixel, ++out)
                screen_memory[out] = map(pixel, row_phase ^ (i & 1));
        }
        row_start = static_cast<uint16_t>(row_start - screen_stride);
    }
}

// The plain reduction of a row of 24- or 32-bit pixels, the commonest true-colour path.
// Built twice: the machine's AVX2 variant, where it has one, takes many pixels a step.
__attribute__((target_clones("avx2", "default")))
void reduce_row_bgr(uint8_t* __restrict out, const uint8_t* __restrict pixel, size_t width, size_t bytes_per_pixel)
{
    if (bytes_per_pixel == 3) {
        for (size_t i = 0; i < width; ++i)
            out[i] = map_rgb_plain(pixel[3 * i + 2], pixel[3 * i + 1], pixel[3 * i]);
    } else {
        for (size_t i = 0; i < width; ++i)
            out[i] = map_rgb_plain(pixel[4 * i + 2], pixel[4 * i + 1], pixel[4 * i]);
    }
}

void draw_plain_bgr(uint16_t rows, uint32_t bytes_per_pixel)
{
    const uint16_t width = movie_state.frame_width;
    const uint32_t stride = (width * bytes_per_pixel + 3) & ~3u;
    uint16_t row_start = movie_state.bottom_row_offset;
    for (uint16_t j = 0; j < rows; ++j, row_start = static_cast<uint16_t>(row_start - screen_stride)) {
        const uint8_t* pixel = movie_state.frame_buffer + j * stride;
        if (row_start + width <= 0x10000u) {
            reduce_row_bgr(screen_memory + row_start, pixel, width, bytes_per_pixel);
        } else {
            for (uint16_t i = 0; i < width; ++i, pixel += bytes_per_pixel)
                screen_memory[static_cast<uint16_t>(row_start + i)] = map_rgb_plain(pixel[2], pixel[1], pixel[0]);
        }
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
        draw_plain_bgr(rows, bytes_per_pixel);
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
    for (uint16_t j = 0; j < rows; ++j, source += 4u * words) {
        // Whole 32-bit words: a row's padding bytes land just right of the picture.
        if (row_start + 4u * words <= 0x10000u) {
            std::memcpy(screen_memory + row_start, source, 4u * words);
        } else {
            for (uint32_t n = 0; n < 4u * words; ++n)
                screen_memory[static_cast<uint16_t>(row_start + n)] = source[n];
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
