// Reducing true colour to the 3-3-2 colour cube, plainly or with a two-phase dither, and
// the chroma terms of YUV to RGB.
#pragma once

#include <cstdint>

struct dither_table_set {
    int16_t red_field[2][256];    // red bits 7-5 of a cube index, by phase
    int16_t green_field[2][256];  // green bits 4-2
    int16_t blue_field[2][256];   // blue bits 1-0
    int16_t u_to_green[256];      // subtracted from Y for green
    int16_t u_to_blue[256];       // added to Y for blue
    int16_t v_to_red[256];        // added to Y for red
    int16_t v_to_green[256];      // subtracted from Y for green
};

extern dither_table_set dither_tables;

// The cube index's three fields for a YUV pixel's red, green and blue before they are
// clamped to 0..255: entry v + yuv_field_offset for v in -256..511, which holds every sum of
// a luminance and its chroma terms, for the dither's phases 0 and 1. Filled by
// build_dither_tables with the others.
constexpr int yuv_field_offset = 256;
struct yuv_field_set {
    uint8_t red[2][768];
    uint8_t green[2][768];
    uint8_t blue[2][768];
};

extern yuv_field_set yuv_fields;

void build_dither_tables();

inline uint8_t map_rgb_plain(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint8_t>((r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6));
}

inline uint8_t map_rgb_dither(unsigned phase, uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint8_t>(dither_tables.red_field[phase][r] |
                                dither_tables.green_field[phase][g] |
                                dither_tables.blue_field[phase][b]);
}

// A 5-5-5 pixel: bit 15 carries no colour, red in 14-10, green in 9-5, blue in 4-0.
inline uint8_t map_555_plain(uint16_t w)
{
    return static_cast<uint8_t>(((w & 0x7000) >> 7) | ((w & 0x0380) >> 5) | ((w & 0x0018) >> 3));
}

inline uint8_t map_555_dither(unsigned phase, uint16_t w)
{
    return map_rgb_dither(phase, static_cast<uint8_t>((w >> 7) & 0xF8),
                          static_cast<uint8_t>((w >> 2) & 0xF8),
                          static_cast<uint8_t>((w << 3) & 0xF8));
}
