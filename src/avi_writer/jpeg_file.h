// JPEG pictures through libjpeg-turbo: sequential, progressive and arithmetic-coded files,
// gray or colour (YCbCr or RGB). CMYK and YCCK files are refused, as is a file libjpeg finds
// damaged or cut short (which it would otherwise show grey from the fault on). Failures throw
// std::invalid_argument with the reason, the file not named.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace avi_writer {

struct jpeg_pixels {
    uint32_t width = 0;
    uint32_t height = 0;
    // Red, green, blue a pixel, top row first; gray pictures in three equal channels.
    std::vector<uint8_t> rgb;
};

// Reads `file` from where it stands: the frame header only, or the whole picture. A picture
// of 0 or more than `largest_side` pixels on a side is not decoded (its size is given and
// its pixels are left empty). The pixels are kept as their rows are decoded, so that a
// header that claims more than the file holds costs no more than what its data decodes to.
void read_jpeg(std::FILE* file, bool header_only, uint32_t largest_side, jpeg_pixels& out);

}  // namespace avi_writer
