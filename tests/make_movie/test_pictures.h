// Pictures for the encoder tests, made from a seeded generator (std::mt19937's raw output,
// which the standard fixes), so every run sees the same ones.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "avi_writer/palette.h"
#include "avi_writer/picture.h"

namespace test_pictures {

namespace mm = avi_writer;

// A 256-entry palette of distinct colours, none of them close to another.
inline mm::palette distinct_palette()
{
    mm::palette colours(256);
    for (unsigned i = 0; i < 256; ++i)
        colours[i] = {uint8_t(i), uint8_t((i * 97) & 0xFF), uint8_t((i * 53 + 11) & 0xFF)};
    return colours;
}

// Every 2 x 2 quadrant of every 4 x 4 block in at most two of a few values, some blocks in
// one value: the pictures MS Video 1 holds exactly. value(n) gives the n-th value.
template <typename Picture, typename Value>
Picture quadrant_picture(uint32_t width, uint32_t height, uint32_t seed, Value value)
{
    std::mt19937 random(seed);
    Picture picture(width, height);
    for (uint32_t top = 0; top < height; top += 4)
        for (uint32_t left = 0; left < width; left += 4) {
            const unsigned style = random() % 3;  // 0 flat, 1 two values, 2 a pair a quadrant
            unsigned pair[4][2];
            for (auto& p : pair) {
                p[0] = random();
                p[1] = random();
            }
            for (uint32_t y = top; y < top + 4 && y < height; ++y)
                for (uint32_t x = left; x < left + 4 && x < width; ++x) {
                    const unsigned q = style == 2 ? 2 * ((y - top) >= 2) + ((x - left) >= 2) : 0;
                    const unsigned pick = style == 0 ? 0 : random() % 2;
                    picture.at(x, y) = value(pair[q][pick]);
                }
        }
    return picture;
}

inline mm::indexed_picture quadrant_indices(uint32_t width, uint32_t height, uint32_t seed)
{
    return quadrant_picture<mm::indexed_picture>(width, height, seed,
                                                 [](unsigned n) { return uint8_t(n); });
}

// Colours already on the 5-5-5 grid (low three bits clear), so nothing is lost to it.
inline mm::rgb_picture quadrant_colours(uint32_t width, uint32_t height, uint32_t seed)
{
    return quadrant_picture<mm::rgb_picture>(width, height, seed, [](unsigned n) {
        return mm::rgb{uint8_t(n & 0xF8), uint8_t((n >> 8) & 0xF8), uint8_t((n >> 16) & 0xF8)};
    });
}

// Any indices at all.
inline mm::indexed_picture noise_indices(uint32_t width, uint32_t height, uint32_t seed)
{
    std::mt19937 random(seed);
    mm::indexed_picture picture(width, height);
    for (uint8_t& p : picture.pixels)
        p = uint8_t(random());
    return picture;
}

// A picture that is a copy of another with a rectangle of it replaced by a fill.
template <typename Picture, typename Pixel>
Picture with_rectangle(Picture picture, uint32_t left, uint32_t top, uint32_t w, uint32_t h,
                       Pixel fill)
{
    for (uint32_t y = top; y < top + h && y < picture.height; ++y)
        for (uint32_t x = left; x < left + w && x < picture.width; ++x)
            picture.at(x, y) = fill;
    return picture;
}

}  // namespace test_pictures
