// Reading back an 8-bit indexed PNG as the recorder writes it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

struct indexed_png {
    uint32_t width = 0;
    uint32_t height = 0;
    int bit_depth = 0;
    int colour_type = -1;
    std::vector<std::array<uint8_t, 3>> palette;
    std::vector<uint8_t> pixels;  // top row first, one byte a pixel
};

// Throws std::runtime_error when the file is not a readable PNG.
indexed_png read_indexed_png(const std::filesystem::path& file);
