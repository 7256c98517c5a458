/*
 * Turns an RGB picture into one planar buffer: full-size luma first, then V, then U, with each
 * chroma plane a sixteenth of the luma's size. The encoder's encode() runs check() before it asks
 * the source for the picture, so an unsuitable source is refused before a frame is made.
 * encode_yvu9 tests the dimensions itself, because it can also be called directly.
 */
#include "avi_writer/encoders/yvu9.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "msvc_codes.h"

namespace avi_writer {

namespace {

uint8_t sample(double value) { return uint8_t(std::clamp(std::lround(value), 0L, 255L)); }

double luma(const rgb& c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue; }

}  // namespace

bytes encode_yvu9(const rgb_picture& picture)
{
    const uint32_t width = picture.width, height = picture.height;
    // The pixel count must match too, as the luma loop writes one byte of out for each pixel. A 0
    // x 0 picture passes and gives an empty buffer.
    if (width % 4 || height % 4 || picture.pixels.size() != size_t(width) * height)
        throw std::invalid_argument("a YVU9 frame needs whole 4 x 4 blocks, not " +
                                    std::to_string(width) + " x " + std::to_string(height));
    const size_t blocks = size_t(width / 4) * (height / 4);
    // An 8 x 4 picture takes 32 + 2 * 2 = 36 bytes, which is 9 bits a pixel.
    bytes out(size_t(width) * height + 2 * blocks);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        out[i] = sample(luma(picture.pixels[i]));

    uint8_t* v_plane = out.data() + size_t(width) * height;
    uint8_t* u_plane = v_plane + blocks;
    size_t block = 0;
    for (uint32_t top = 0; top < height; top += 4)
        for (uint32_t left = 0; left < width; left += 4, ++block) {
            double u = 0, v = 0;
            for (uint32_t y = top; y < top + 4; ++y)
                for (uint32_t x = left; x < left + 4; ++x) {
                    const rgb& c = picture.at(x, y);
                    const double l = luma(c);
                    u += 0.564 * (c.blue - l);
                    v += 0.713 * (c.red - l);
                }
            // The sums cover 16 pixels, hence the division. A pure red block has Y = 76.2, giving
            // V = 255.45, stored as 255, and U = 85.
            v_plane[block] = sample(128 + v / 16);
            u_plane[block] = sample(128 + u / 16);
        }
    return out;
}

uint32_t yvu9_encoder::compression() const { return fourcc("YVU9").value(); }

void yvu9_encoder::check(const frame_source& source) const
{
    msvc_codes::check_block_size(source, "YVU9");
}

encoded_frame yvu9_encoder::encode(const frame_source& source, size_t n)
{
    check(source);
    return {encode_yvu9(source.rgb_frame(n))};
}

}  // namespace avi_writer
