#include "make_movie/dib.h"

#include <stdexcept>
#include <string>

namespace make_movie {

namespace {

// Writes the rows of a picture bottom row first, each padded to the DIB stride.
template <typename Picture, typename PutPixel>
bytes bottom_up_rows(const Picture& picture, unsigned bits_per_pixel, PutPixel put_pixel) {
    if (picture.pixels.size() != size_t(picture.width) * picture.height)
        throw std::invalid_argument("a " + std::to_string(picture.width) + "x" +
                                    std::to_string(picture.height) + " picture with " +
                                    std::to_string(picture.pixels.size()) + " pixels");
    size_t stride = dib_stride(picture.width, bits_per_pixel);
    bytes out;
    out.reserve(stride * picture.height);
    for (uint32_t row = picture.height; row-- > 0;) {
        size_t row_start = out.size();
        for (uint32_t x = 0; x < picture.width; ++x) put_pixel(out, picture.at(x, row));
        out.resize(row_start + stride, 0);
    }
    return out;
}

}  // namespace

size_t dib_stride(uint32_t width, unsigned bits_per_pixel) {
    size_t row_bits = size_t(width) * bits_per_pixel;
    return (row_bits + 31) / 32 * 4;
}

uint16_t pixel_555(rgb colour) {
    return uint16_t((colour.red >> 3) << 10 | (colour.green >> 3) << 5 | colour.blue >> 3);
}

bytes encode_dib8(const indexed_picture& picture) {
    return bottom_up_rows(picture, 8, [](bytes& out, uint8_t index) { put_u8(out, index); });
}

bytes encode_dib16(const rgb_picture& picture) {
    return bottom_up_rows(picture, 16, [](bytes& out, rgb c) { put_u16(out, pixel_555(c)); });
}

bytes encode_dib24(const rgb_picture& picture) {
    return bottom_up_rows(picture, 24, [](bytes& out, rgb c) {
        put_u8(out, c.blue);
        put_u8(out, c.green);
        put_u8(out, c.red);
    });
}

}  // namespace make_movie
