// Raw YVU9: a Y plane of one byte a pixel, then V and U planes of one sample a 4 x 4
// block, all top row first and without row padding.
#include "avi/movie_state.h"
#include "platform/platform.h"
#include "video/dither_tables.h"
#include "video/frame_data.h"
#include "video/renderers.h"

namespace {

uint8_t clamp_component(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// The planes are addressed with 32-bit offsets, so that a 320 x 200 frame (72,000 bytes)
// draws whole when the buffer holds it.
template <typename Reduce>
void draw_blocks(Reduce reduce)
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

    for (uint32_t by = 0; by < blocks_down * 4; by += 4) {
        for (uint32_t bx = 0; bx < blocks_across * 4; bx += 4, ++v_sample, ++u_sample) {
            const int red_add = t.v_to_red[*v_sample];
            const int green_sub = t.u_to_green[*u_sample] + t.v_to_green[*v_sample];
            const int blue_add = t.u_to_blue[*u_sample];
            for (uint32_t k = 0; k < 4; ++k) {
                const uint8_t* y = y_plane + (by + k) * width + bx;
                uint16_t out = static_cast<uint16_t>(movie_state.top_left_offset + screen_stride * (by + k) + bx);
                for (uint32_t m = 0; m < 4; ++m, ++out)
                    screen_memory[out] = reduce(clamp_component(y[m] + red_add), clamp_component(y[m] - green_sub),
                                                clamp_component(y[m] + blue_add), (m ^ k) & 1);
            }
        }
    }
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
    for (uint32_t y = 0; y < rows; ++y, row_start = static_cast<uint16_t>(row_start + screen_stride))
        for (uint32_t x = 0; x < width; ++x)
            screen_memory[static_cast<uint16_t>(row_start + x)] = *source++;
}

void draw_yvu9_color()
{
    if (movie_state.frame_buffer == nullptr)
        return;
    if (movie_state.dither_mode)
        draw_blocks([](uint8_t r, uint8_t g, uint8_t b, unsigned phase) { return map_rgb_dither(phase, r, g, b); });
    else
        draw_blocks([](uint8_t r, uint8_t g, uint8_t b, unsigned) { return map_rgb_plain(r, g, b); });
}
