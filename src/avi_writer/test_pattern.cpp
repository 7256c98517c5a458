/*
 * Draws each frame from its number alone, so frames can be asked for in any order and come out the
 * same. The indexed picture is painted in layers, background, then square, then counter strip,
 * each overwriting the last; the RGB frame is that picture put through the palette.
 */
#include "avi_writer/test_pattern.h"

#include <algorithm>
#include <stdexcept>

namespace avi_writer {

namespace {

constexpr uint8_t white = 0xFF;
constexpr uint8_t black = 0x00;
constexpr unsigned counter_bits = 16;

uint8_t cube(unsigned red, unsigned green, unsigned blue)
{
    return uint8_t(red << 5 | green << 2 | blue);
}

// The moving square's left edge: across and back, one step a frame.
uint32_t square_left(uint32_t width, uint32_t side, size_t n)
{
    if (width <= side)
        return 0;
    uint64_t travel = width - side;
    uint64_t step = std::max<uint32_t>(1, width / 32);
    // The early return above keeps travel above 0, so this never divides by zero. With width 64
    // and side 16, travel is 48 and step 2: frame 24 gives 48, the right end, and frame 30 gives
    // phase 60, so 36 on the way back.
    uint64_t phase = (uint64_t(n) * step) % (2 * travel);
    return uint32_t(phase <= travel ? phase : 2 * travel - phase);
}

}  // namespace

test_pattern::test_pattern(uint32_t width, uint32_t height, size_t frames)
    : width_(width), height_(height), frames_(frames), colours_(cube_palette())
{
    if (width == 0 || height == 0)
        throw std::invalid_argument("a test pattern needs a width and height of at least 1");
}

indexed_picture test_pattern::indexed_frame(size_t n) const
{
    const uint32_t w = width_, h = height_;
    indexed_picture picture(w, h);

    const uint64_t band = std::max<uint32_t>(1, std::min(w, h) / 8);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            unsigned red = unsigned(uint64_t(x) * 8 / w);
            unsigned green = unsigned(uint64_t(y) * 8 / h);
            unsigned blue = unsigned((x + y + 2 * uint64_t(n)) / band % 4);
            picture.at(x, y) = cube(red, green, blue);
        }

    const uint32_t side = std::max<uint32_t>(1, std::min(w, h) / 4);
    const uint32_t left = square_left(w, side, n);
    const uint32_t top = h > side ? (h - side) / 2 : 0;
    for (uint32_t y = top; y < std::min(h, top + side); ++y)
        for (uint32_t x = left; x < std::min(w, left + side); ++x) {
            // Below 3 pixels a side the border would cover the whole square, leaving no white.
            bool border =
                side >= 3 && (y == top || y == top + side - 1 || x == left || x == left + side - 1);
            picture.at(x, y) = border ? black : white;
        }

    const uint32_t strip_top = h / 8;
    const uint32_t strip_rows = std::max<uint32_t>(1, h / 16);
    for (uint32_t y = strip_top; y < std::min(h, strip_top + strip_rows); ++y)
        for (uint32_t x = 0; x < w; ++x) {
            unsigned cell = unsigned(uint64_t(x) * counter_bits / w);
            // Only the low 16 bits show, so frame 65536 looks like frame 0; frame 5 lights cells
            // 13 and 15.
            bool bit = (n >> (counter_bits - 1 - cell)) & 1;
            picture.at(x, y) = bit ? white : black;
        }
    return picture;
}

rgb_picture test_pattern::rgb_frame(size_t n) const { return to_rgb(indexed_frame(n), colours_); }

}  // namespace avi_writer
