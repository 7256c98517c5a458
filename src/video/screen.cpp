#include "video/screen.h"

#include "avi/movie_state.h"

void enter_graphics_mode() { set_video_mode(graphics_mode); }

void restore_text_mode() { set_video_mode(text_mode); }

void set_dac_palette(uint16_t first, uint16_t count, const uint8_t* rgb6)
{
    if (movie_state.info_only)
        return;
    load_dac_block(first, count, rgb6);
}

// 64 gray levels, each covering four consecutive registers: a renderer in gray mode
// writes an 8-bit intensity as the pixel byte.
void load_gray_palette()
{
    uint8_t palette[256 * 3];
    for (int i = 0; i < 256; ++i)
        palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(i >> 2);
    set_dac_palette(0, 256, palette);
}

// The 3-3-2 cube: red in bits 7-5, green in 4-2, blue in 1-0 of the pixel byte.
void load_cube_palette()
{
    uint8_t palette[256 * 3];
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<uint8_t>((i >> 5) * 63 / 7);
        palette[3 * i + 1] = static_cast<uint8_t>(((i >> 2) & 7) * 63 / 7);
        palette[3 * i + 2] = static_cast<uint8_t>((i & 3) * 63 / 3);
    }
    set_dac_palette(0, 256, palette);
}
