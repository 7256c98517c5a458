// Raw YVU9: a Y plane of one byte a pixel, then V and U planes of one sample a 4 x 4
// block, all top row first and without row padding.
#include <algorithm>
#include <cstring>

#include "avi/movie_state.h"
#include "platform/platform.h"
#include "video/dither_tables.h"
#include "video/frame_data.h"
#include "video/renderers.h"

namespace {

// The planes are addressed with 32-bit offsets, so that a 320 x 200 frame (72,000 bytes)
// draws whole when the buffer holds it. `even` and `odd` name the reductions (in
// yuv_fields) of the pixels whose column and row within the block have equal and unequal
// parity: the same one when not dithering.
void draw_blocks(int even, int odd)
{
    const uint32_t width = movie_state.frame_width;
    const uint32_t height = movie_state.frame_height;
    // Only whole 4 x 4 blocks have a chroma sample; a ragged right or bottom edge is left
    // as it was.
    const uint32_t blocks_across = width / 4;
    const uint32_t blocks_down = height / 4;
    const uint32_t v_plane = width * height;
    const uint32_t u_plane = v_plane + v_plane / 16;
    if (u_plane + blocks_across * blocks_down > movie_state.frame_buffer_room)
        return;
    const uint8_t* y_plane = movie_state.frame_buffer;
    const uint8_t* v_sample = y_plane + v_plane;
    const uint8_t* u_sample = y_plane + u_plane;
    const dither_table_set& t = dither_tables;
    const int reduction[2] = {even, odd};

    for (uint32_t by = 0; by < blocks_down * 4; by += 4) {
        for (uint32_t bx = 0; bx < blocks_across * 4; bx += 4, ++v_sample, ++u_sample) {
            // The chroma terms, once a block, folded into where the fields are looked up.
            const int red_add = yuv_field_offset + t.v_to_red[*v_sample];
            const int green_sub = t.u_to_green[*u_sample] + t.v_to_green[*v_sample];
            const int green_add = yuv_field_offset - green_sub;
            const int blue_add = yuv_field_offset + t.u_to_blue[*u_sample];
            for (uint32_t k = 0; k < 4; ++k) {
                const uint8_t* y = y_plane + (by + k) * width + bx;
                const uint16_t out = static_cast<uint16_t>(movie_state.top_left_offset + screen_stride * (by + k) + bx);
                for (uint32_t m = 0; m < 4; ++m) {
                    const int r = reduction[(m ^ k) & 1];
                    screen_memory[static_cast<uint16_t>(out + m)] = static_cast<uint8_t>(
                        yuv_fields.red[r][y[m] + red_add] | yuv_fields.green[r][y[m] + green_add] |
                        yuv_fields.blue[r][y[m] + blue_add]);
                }
            }
        }
    }
}

// The plain reduction of one row of a block row: each pixel's luminance with its block's
// chroma terms, spread out a pixel each. Built twice: the machine's AVX2 variant, where it
// has one, takes many pixels a step.
__attribute__((target_clones("avx2", "default")))
void reduce_row_plain(uint8_t* __restrict out, const uint8_t* __restrict luma, const int16_t* __restrict red_add,
                      const int16_t* __restrict green_sub, const int16_t* __restrict blue_add, size_t width)
{
    for (size_t x = 0; x < width; ++x) {
        // Sixteen bits hold every sum (-226 to 479), and let twice as many pixels share a step.
        const int16_t y = luma[x];
        const int16_t red = std::min<int16_t>(std::max<int16_t>(static_cast<int16_t>(y + red_add[x]), 0), 255);
        const int16_t green = std::min<int16_t>(std::max<int16_t>(static_cast<int16_t>(y - green_sub[x]), 0), 255);
        const int16_t blue = std::min<int16_t>(std::max<int16_t>(static_cast<int16_t>(y + blue_add[x]), 0), 255);
        out[x] = static_cast<uint8_t>((red & 0xE0) | ((green >> 3) & 0x1C) | (blue >> 6));
    }
}

// The chroma terms are still looked up once a block: they are only laid out a pixel each,
// so that a whole row is reduced in one pass. Pictures as wide as the screen and rows that
// stay in the video segment only; anything else takes the block by block path.
constexpr uint32_t widest_row = 1024;

bool draw_blocks_plain()
{
    const uint32_t width = movie_state.frame_width;
    const uint32_t height = movie_state.frame_height;
    const uint32_t blocks_across = width / 4;
    const uint32_t blocks_down = height / 4;
    const uint32_t span = blocks_across * 4;
    const uint32_t last_row = movie_state.top_left_offset + screen_stride * (blocks_down * 4);
    if (span > widest_row || last_row + span > 0x10000u)
        return false;
    const uint32_t v_plane = width * height;
    const uint32_t u_plane = v_plane + v_plane / 16;
    if (u_plane + blocks_across * blocks_down > movie_state.frame_buffer_room)
        return true;
    const uint8_t* y_plane = movie_state.frame_buffer;
    const uint8_t* v_sample = y_plane + v_plane;
    const uint8_t* u_sample = y_plane + u_plane;
    const dither_table_set& t = dither_tables;
    int16_t red_add[widest_row], green_sub[widest_row], blue_add[widest_row];

    for (uint32_t by = 0; by < blocks_down * 4; by += 4) {
        for (uint32_t b = 0; b < blocks_across; ++b, ++v_sample, ++u_sample) {
            const int16_t red = t.v_to_red[*v_sample];
            const int16_t green = static_cast<int16_t>(t.u_to_green[*u_sample] + t.v_to_green[*v_sample]);
            const int16_t blue = t.u_to_blue[*u_sample];
            for (uint32_t m = 0; m < 4; ++m) {
                red_add[4 * b + m] = red;
                green_sub[4 * b + m] = green;
                blue_add[4 * b + m] = blue;
            }
        }
        for (uint32_t k = 0; k < 4; ++k)
            reduce_row_plain(screen_memory + movie_state.top_left_offset + screen_stride * (by + k),
                             y_plane + (by + k) * width, red_add, green_sub, blue_add, span);
    }
    return true;
}

}  // namespace

void draw_yvu9_gray()
{
    const uint32_t width = movie_state.frame_width;
    uint32_t rows = movie_state.frame_height;
    if (width == 0 || movie_state.frame_buffer == nullptr)
        return;
    if (rows * width > movie_state.frame_buffer_room)
        rows = movie_state.frame_buffer_room / width;
    const uint8_t* source = movie_state.frame_buffer;
    uint16_t row_start = movie_state.top_left_offset;
    for (uint32_t y = 0; y < rows; ++y, row_start = static_cast<uint16_t>(row_start + screen_stride), source += width) {
        if (row_start + width <= 0x10000u) {
            std::memcpy(screen_memory + row_start, source, width);
        } else {
            for (uint32_t x = 0; x < width; ++x)
                screen_memory[static_cast<uint16_t>(row_start + x)] = source[x];
        }
    }
}

void draw_yvu9_color()
{
    if (movie_state.frame_buffer == nullptr)
        return;
    if (movie_state.dither_mode)
        draw_blocks(1, 2);
    else if (!draw_blocks_plain())
        draw_blocks(0, 0);
}
