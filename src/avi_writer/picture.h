// Pictures in memory: top-down rows, no padding, (0, 0) the top-left pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "avi_writer/palette.h"

namespace avi_writer {

// width x height palette indices.
struct indexed_picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    indexed_picture() = default;
    indexed_picture(uint32_t w, uint32_t h, uint8_t fill = 0);
    uint8_t& at(uint32_t x, uint32_t y) { return pixels[size_t(y) * width + x]; }
    uint8_t at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// width x height colours of 8 bits a channel.
struct rgb_picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<rgb> pixels;

    rgb_picture() = default;
    rgb_picture(uint32_t w, uint32_t h, rgb fill = {});
    rgb& at(uint32_t x, uint32_t y) { return pixels[size_t(y) * width + x]; }
    const rgb& at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// Indices outside colours become black.
rgb_picture to_rgb(const indexed_picture& picture, const palette& colours);
// Each colour replaced by the index of its nearest entry in colours.
indexed_picture to_indexed(const rgb_picture& picture, const palette& colours);

}  // namespace avi_writer
