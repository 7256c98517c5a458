// Raw YVU9: a Y plane of one byte a pixel, then V and U planes of one sample a 4 x 4
// block, all top row first and without row padding.
#include <algorithm>

#include "avi/movie_state.h"
#include "video/dither_tables.h"
#include "video/frame_reader.h"
#include "video/renderers.h"
#include "video/screen.h"
#include "video/screen_writer.h"

namespace {

// The three planes in frame_buffer, or false when its room does not hold them. Only whole
// 4 x 4 blocks have a chroma sample; a ragged right or bottom edge is left as it was.
struct yvu9_planes {
    const uint8_t* y;
    const uint8_t* v;
    const uint8_t* u;
};

bool find_planes(yvu9_planes* planes)
{
    const uint32_t width = movie_state.frame_width;
    const uint32_t height = movie_state.frame_height;
    const uint32_t area = width * height;
    frame_reader in = reader_over_room();
    planes->y = take_bytes(in, area);
    planes->v = take_bytes(in, area / 16);
    planes->u = take_bytes(in, (width / 4) * (height / 4));
    return planes->y != nullptr && planes->v != nullptr && planes->u != nullptr;
}

// The dithered picture, a 4 x 4 block at a time. The planes are addressed with 32-bit
// offsets, so that a 320 x 200 frame (72,000 bytes) draws whole when the buffer holds it.
// Pixels whose column and row within the block have equal parity take the dither's phase 0,
// the others phase 1.
void draw_blocks_dithered()
{
    const uint32_t width = movie_state.frame_width;
    const uint32_t blocks_across = width / 4;
    const uint32_t blocks_down = movie_state.frame_height / 4;
    yvu9_planes planes;
    if (!find_planes(&planes))
        return;
    const uint8_t* y_plane = planes.y;
    const uint8_t* v_sample = planes.v;
    const uint8_t* u_sample = planes.u;
    const dither_table_set& t = dither_tables;
    const uint16_t top_left = movie_state.top_left_offset;

    for (uint32_t by = 0; by < blocks_down * 4; by += 4) {
        for (uint32_t bx = 0; bx < blocks_across * 4; bx += 4, ++v_sample, ++u_sample) {
            // The chroma terms, once a block, folded into where the fields are looked up:
            // [0] for the pixels of equal parity, [1] for the others.
            const int red_add = yuv_field_offset + t.v_to_red[*v_sample];
            const int green_add =
                yuv_field_offset - (t.u_to_green[*u_sample] + t.v_to_green[*v_sample]);
            const int blue_add = yuv_field_offset + t.u_to_blue[*u_sample];
            const uint8_t* const red[2] = {yuv_fields.red[0] + red_add,
                                           yuv_fields.red[1] + red_add};
            const uint8_t* const green[2] = {yuv_fields.green[0] + green_add,
                                             yuv_fields.green[1] + green_add};
            const uint8_t* const blue[2] = {yuv_fields.blue[0] + blue_add,
                                            yuv_fields.blue[1] + blue_add};
            for (uint32_t k = 0; k < 4; ++k) {
                const uint8_t* y = y_plane + (by + k) * width + bx;
                const unsigned row_parity = k & 1;
                write_screen(static_cast<uint16_t>(top_left + screen_stride * (by + k) + bx), 4,
                             [=](uint8_t* out, uint32_t first, uint32_t n) {
                                 for (uint32_t m = first; m < first + n; ++m) {
                                     const unsigned p = (m & 1) ^ row_parity;
                                     out[m - first] = static_cast<uint8_t>(
                                         red[p][y[m]] | green[p][y[m]] | blue[p][y[m]]);
                                 }
                             });
            }
        }
    }
}

// The plain reduction of one row of a block row: each pixel's luminance with its block's
// chroma terms, spread out a pixel each. Built twice: the machine's AVX2 variant, where it
// has one, takes many pixels a step.
__attribute__((target_clones("avx2", "default"))) void reduce_row_plain(
    uint8_t* __restrict out, const uint8_t* __restrict luma, const int16_t* __restrict red_add,
    const int16_t* __restrict green_sub, const int16_t* __restrict blue_add, size_t width)
{
    for (size_t x = 0; x < width; ++x) {
        // Sixteen bits hold every sum (-226 to 479), and let twice as many pixels share a step.
        const int16_t y = luma[x];
        const int16_t red =
            std::min<int16_t>(std::max<int16_t>(static_cast<int16_t>(y + red_add[x]), 0), 255);
        const int16_t green =
            std::min<int16_t>(std::max<int16_t>(static_cast<int16_t>(y - green_sub[x]), 0), 255);
        const int16_t blue =
            std::min<int16_t>(std::max<int16_t>(static_cast<int16_t>(y + blue_add[x]), 0), 255);
        out[x] = static_cast<uint8_t>((red & 0xE0) | ((green >> 3) & 0x1C) | (blue >> 6));
    }
}

// The chroma terms are still looked up once a block: they are only laid out a pixel each,
// so that a whole row is reduced in one pass. A picture the player draws is at most the
// screen's width; a wider one is refused before its first frame, and is left undrawn here.
constexpr uint32_t widest_row = screen_width;

void draw_blocks_plain()
{
    const uint32_t width = movie_state.frame_width;
    const uint32_t blocks_across = width / 4;
    const uint32_t blocks_down = movie_state.frame_height / 4;
    const uint32_t span = blocks_across * 4;
    if (span > widest_row)
        return;
    yvu9_planes planes;
    if (!find_planes(&planes))
        return;
    const uint8_t* v_sample = planes.v;
    const uint8_t* u_sample = planes.u;
    const dither_table_set& t = dither_tables;
    int16_t red_add[widest_row], green_sub[widest_row], blue_add[widest_row];

    for (uint32_t by = 0; by < blocks_down * 4; by += 4) {
        for (uint32_t b = 0; b < blocks_across; ++b, ++v_sample, ++u_sample) {
            const int16_t red = t.v_to_red[*v_sample];
            const int16_t green =
                static_cast<int16_t>(t.u_to_green[*u_sample] + t.v_to_green[*v_sample]);
            const int16_t blue = t.u_to_blue[*u_sample];
            for (uint32_t m = 0; m < 4; ++m) {
                red_add[4 * b + m] = red;
                green_sub[4 * b + m] = green;
                blue_add[4 * b + m] = blue;
            }
        }
        for (uint32_t k = 0; k < 4; ++k) {
            const uint8_t* luma = planes.y + (by + k) * width;
            const int16_t* red = red_add;
            const int16_t* green = green_sub;
            const int16_t* blue = blue_add;
            const uint16_t at =
                static_cast<uint16_t>(movie_state.top_left_offset + screen_stride * (by + k));
            write_screen(at, span, [=](uint8_t* out, uint32_t first, uint32_t n) {
                reduce_row_plain(out, luma + first, red + first, green + first, blue + first, n);
            });
        }
    }
}

}  // namespace

void draw_yvu9_gray()
{
    const uint32_t width = movie_state.frame_width;
    frame_reader in = reader_over_room();
    const uint32_t rows_held = records_left(in, width);
    const uint32_t rows =
        rows_held < movie_state.frame_height ? rows_held : movie_state.frame_height;
    uint16_t row_start = movie_state.top_left_offset;
    for (uint32_t y = 0; y < rows;
         ++y, row_start = static_cast<uint16_t>(row_start + screen_stride))
        copy_to_screen(row_start, take_bytes(in, width), width);
}

void draw_yvu9_color()
{
    if (movie_state.dither_mode)
        draw_blocks_dithered();
    else
        draw_blocks_plain();
}
