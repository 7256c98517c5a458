// JPEG files for the tests, written and read back with libjpeg-turbo's defaults: the
// reference the picture reader's decode is held to.
#pragma once

#include <cstdint>
#include <vector>

enum class jpeg_layout { ycbcr_420, ycbcr_444, rgb, gray, cmyk };

struct jpeg_fixture {
    uint32_t width = 0;
    uint32_t height = 0;
    jpeg_layout layout = jpeg_layout::ycbcr_420;
    // Component values a pixel, interleaved: red, green, blue (1 for gray, 4 for CMYK).
    std::vector<uint8_t> samples;
    bool progressive = false;
    // Progressive with a scan for each bit of each coefficient of each component, from the
    // highest the format allows (2,090 scans in colour): a legal file no writer makes.
    bool scan_a_bit = false;
    bool arithmetic = false;
    int quality = 95;
};

std::vector<uint8_t> encode_jpeg(const jpeg_fixture& fixture);

struct decoded_jpeg {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // red, green, blue a pixel, top row first
};

// libjpeg's decode into RGB; empty when libjpeg reports an error.
decoded_jpeg decode_jpeg(const std::vector<uint8_t>& file);
