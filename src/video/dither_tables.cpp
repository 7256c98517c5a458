#include "video/dither_tables.h"

dither_table_set dither_tables;
yuv_field_set yuv_fields;

namespace {

int16_t clamp_component(int value)
{
    if (value > 255)
        value = 255;
    if (value < 0)
        value = 0;
    return static_cast<int16_t>(value);
}

template <typename T>
void exchange(T& a, T& b)
{
    T kept = a;
    a = b;
    b = kept;
}

}  // namespace

void build_dither_tables()
{
    dither_table_set& t = dither_tables;

    // The two levels each component chooses between: phase 0 the upper, phase 1 the lower.
    for (int v = 0; v < 256; ++v) {
        const int lo = v & 0xE0;
        const int lob = v & 0xC0;
        t.red_field[0][v] = t.green_field[0][v] = static_cast<int16_t>(lo);
        t.blue_field[0][v] = static_cast<int16_t>(lob);
        const int16_t a = clamp_component(2 * v - lo - 7);
        const int16_t b = clamp_component(2 * v - lob - 15);
        t.red_field[1][v] = t.green_field[1][v] = static_cast<int16_t>(a & 0xE0);
        t.blue_field[1][v] = static_cast<int16_t>(b & 0xC0);
        if (t.red_field[1][v] > t.red_field[0][v]) {
            exchange(t.red_field[0][v], t.red_field[1][v]);
            exchange(t.green_field[0][v], t.green_field[1][v]);
        }
        if (t.blue_field[1][v] > t.blue_field[0][v])
            exchange(t.blue_field[0][v], t.blue_field[1][v]);
    }

    // Into their places in the cube index.
    for (int p = 0; p < 2; ++p)
        for (int v = 0; v < 256; ++v) {
            t.green_field[p][v] = static_cast<int16_t>(t.green_field[p][v] >> 3);
            t.blue_field[p][v] = static_cast<int16_t>(t.blue_field[p][v] >> 6);
        }

    // YUV to RGB: the chroma terms, division truncating toward zero.
    for (int v = 0; v < 256; ++v) {
        const int d = v - 128;
        t.u_to_green[v] = static_cast<int16_t>(31 * d / 91);
        t.u_to_blue[v] = static_cast<int16_t>(53 * d / 30);
        t.v_to_red[v] = static_cast<int16_t>(7 * d / 5);
        t.v_to_green[v] = static_cast<int16_t>(71 * d / 100);
    }

    // Clamping and dithering at once, for the YUV renderer.
    for (int i = 0; i < 768; ++i) {
        const uint8_t c = static_cast<uint8_t>(clamp_component(i - yuv_field_offset));
        for (int p = 0; p < 2; ++p) {
            yuv_fields.red[p][i] = static_cast<uint8_t>(t.red_field[p][c]);
            yuv_fields.green[p][i] = static_cast<uint8_t>(t.green_field[p][c]);
            yuv_fields.blue[p][i] = static_cast<uint8_t>(t.blue_field[p][c]);
        }
    }
}
