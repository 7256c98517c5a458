// Uncompressed frames: a DIB without header, bottom row first, each row padded to a
// multiple of 4 bytes.
#include "avi/movie_state.h"
#include "video/dither_tables.h"
#include "video/frame_reader.h"
#include "video/renderers.h"
#include "video/screen.h"
#include "video/screen_writer.h"

namespace {

// The rows the reader holds whole, but no more than the picture's height. Rows past the
// buffer's room are not drawn: their bytes were never read. For a depth the player does not
// know, rows past the chunk's own data are not drawn either.
uint16_t rows_held(const frame_reader& in, uint32_t stride)
{
    const uint32_t rows = records_left(in, stride);
    return rows < movie_state.frame_height ? static_cast<uint16_t>(rows) : movie_state.frame_height;
}

// The bytes of those rows, taken at once.
const uint8_t* take_rows(frame_reader& in, uint16_t rows, uint32_t stride)
{
    return take_bytes(in, rows * stride);
}

// One loop a path: the pixel's mapping is fixed before the first row, so no pixel pays
// for the options. `map` takes the pixel's bytes and its dither phase. The frame and the
// screen never overlap: saying so lets the compiler work on many pixels at once.
template <uint32_t bytes_per_pixel, bool dithered, typename Map>
void map_row(uint8_t* __restrict out, const uint8_t* __restrict pixel, uint32_t width,
             unsigned phase, Map map)
{
    if (!dithered) {
        for (size_t i = 0; i < width; ++i)
            out[i] = map(pixel + i * bytes_per_pixel, 0);
        return;
    }
    // Two pixels a step, one of each phase.
    size_t i = 0;
    for (; i + 1 < width; i += 2) {
        out[i] = map(pixel + i * bytes_per_pixel, phase);
        out[i + 1] = map(pixel + (i + 1) * bytes_per_pixel, phase ^ 1);
    }
    if (i < width)
        out[i] = map(pixel + i * bytes_per_pixel, phase);
}

template <uint32_t bytes_per_pixel, bool dithered, typename Map>
void draw_rows(frame_reader in, uint32_t stride, Map map)
{
    const uint16_t width = movie_state.frame_width;
    const uint16_t rows = rows_held(in, stride);
    uint16_t row_start = movie_state.bottom_row_offset;
    const uint8_t* pixels = take_rows(in, rows, stride);
    for (uint16_t j = 0; j < rows;
         ++j, row_start = static_cast<uint16_t>(row_start - screen_stride)) {
        const uint8_t* row = pixels + j * stride;
        const unsigned row_phase = j & 1;
        write_screen(row_start, width,
                     [row, row_phase, map](uint8_t* out, uint32_t first, uint32_t n) {
                         map_row<bytes_per_pixel, dithered>(out, row + first * bytes_per_pixel, n,
                                                            row_phase ^ (first & 1), map);
                     });
    }
}

// The plain reduction of a row of 24- or 32-bit pixels, the commonest true-colour path.
// Built twice: the machine's AVX2 variant, where it has one, takes many pixels a step.
__attribute__((target_clones("avx2", "default"))) void reduce_row_bgr(
    uint8_t* __restrict out, const uint8_t* __restrict pixel, size_t width, size_t bytes_per_pixel)
{
    if (bytes_per_pixel == 3) {
        for (size_t i = 0; i < width; ++i)
            out[i] = map_rgb_plain(pixel[3 * i + 2], pixel[3 * i + 1], pixel[3 * i]);
    } else {
        for (size_t i = 0; i < width; ++i)
            out[i] = map_rgb_plain(pixel[4 * i + 2], pixel[4 * i + 1], pixel[4 * i]);
    }
}

void draw_plain_bgr(frame_reader in, uint32_t stride, uint32_t bytes_per_pixel)
{
    const uint16_t rows = rows_held(in, stride);
    uint16_t row_start = movie_state.bottom_row_offset;
    const uint8_t* pixels = take_rows(in, rows, stride);
    for (uint16_t j = 0; j < rows;
         ++j, row_start = static_cast<uint16_t>(row_start - screen_stride)) {
        const uint8_t* row = pixels + j * stride;
        write_screen(row_start, movie_state.frame_width,
                     [row, bytes_per_pixel](uint8_t* out, uint32_t first, uint32_t n) {
                         reduce_row_bgr(out, row + first * bytes_per_pixel, n, bytes_per_pixel);
                     });
    }
}

template <uint32_t bytes_per_pixel>
void draw_true_colour(frame_reader in, uint32_t stride)
{
    // 24 bits: blue, green, red; 32 bits: blue, green, red, unused.
    if (movie_state.gray_mode)
        draw_rows<bytes_per_pixel, false>(in, stride,
                                          [](const uint8_t* p, unsigned) { return p[1]; });
    else if (movie_state.dither_mode)
        draw_rows<bytes_per_pixel, true>(in, stride, [](const uint8_t* p, unsigned phase) {
            return map_rgb_dither(phase, p[2], p[1], p[0]);
        });
    else
        draw_plain_bgr(in, stride, bytes_per_pixel);
}

void draw_555(frame_reader in, uint32_t stride)
{
    auto word = [](const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); };
    if (movie_state.gray_mode)
        draw_rows<2, false>(in, stride, [word](const uint8_t* p, unsigned) {
            return static_cast<uint8_t>((word(p) >> 2) & 0xF8);
        });
    else if (movie_state.dither_mode)
        draw_rows<2, true>(in, stride, [word](const uint8_t* p, unsigned phase) {
            return map_555_dither(phase, word(p));
        });
    else
        draw_rows<2, false>(in, stride,
                            [word](const uint8_t* p, unsigned) { return map_555_plain(word(p)); });
}

// 1, 2 and 4 bits a pixel: palette indices packed from the byte's top bits down.
void draw_packed_indices(unsigned bits)
{
    frame_reader in = reader_over_room();
    const uint32_t stride = ((movie_state.frame_width * bits + 31) / 32) * 4;
    const uint16_t rows = rows_held(in, stride);
    const unsigned per_byte = 8 / bits;
    const uint8_t mask = static_cast<uint8_t>((1u << bits) - 1);
    uint16_t row_start = movie_state.bottom_row_offset;
    const uint8_t* pixels = take_rows(in, rows, stride);
    for (uint16_t j = 0; j < rows;
         ++j, row_start = static_cast<uint16_t>(row_start - screen_stride)) {
        const uint8_t* row = pixels + j * stride;
        write_screen(row_start, movie_state.frame_width,
                     [=](uint8_t* out, uint32_t first, uint32_t n) {
                         for (uint32_t i = first; i < first + n; ++i)
                             out[i - first] = static_cast<uint8_t>(
                                 (row[i / per_byte] >> (8 - bits * (i % per_byte + 1))) & mask);
                     });
    }
}

}  // namespace

void draw_dib8()
{
    // A width or height of 0 draws nothing (the word and row counts are tested first).
    // Whole 32-bit words: a row's padding bytes land just right of the picture.
    const uint32_t stride = 4u * ((movie_state.frame_width + 3u) >> 2);
    frame_reader in = reader_over_room();
    const uint16_t rows = rows_held(in, stride);
    uint16_t row_start = movie_state.bottom_row_offset;
    const uint8_t* row = take_rows(in, rows, stride);
    for (uint16_t j = 0; j < rows;
         ++j, row += stride, row_start = static_cast<uint16_t>(row_start - screen_stride))
        copy_to_screen(row_start, row, stride);
}

void draw_dib()
{
    const uint32_t width = movie_state.frame_width;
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
        draw_555(reader_over_room(), (width * 2u + 3) & ~3u);
        break;
    case 32:
        draw_true_colour<4>(reader_over_room(), width * 4u);
        break;
    case 24:
        draw_true_colour<3>(reader_over_room(), (width * 3u + 3) & ~3u);
        break;
    default:
        // Not a DIB depth: read as 24-bit pixels, but only as far as the chunk's data.
        draw_true_colour<3>(reader_over_chunk(), (width * 3u + 3) & ~3u);
        break;
    }
}
