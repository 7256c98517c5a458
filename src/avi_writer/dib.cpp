/*
 * Turns pictures into uncompressed DIB frames. The encoders share bottom_up_rows, which checks the
 * pixel count, visits the pixels row by row from the bottom and pads each row; an encoder supplies
 * the depth and a function that appends one pixel. Depth and function must agree, since the stride
 * comes from one and the bytes from the other.
 */
#include "avi_writer/dib.h"

#include <stdexcept>
#include <string>

namespace avi_writer {

namespace {

// Writes the rows of a picture bottom row first, each padded to the DIB stride.
template <typename Picture, typename PutPixel>
bytes bottom_up_rows(const Picture& picture, unsigned bits_per_pixel, PutPixel put_pixel)
{
    if (picture.pixels.size() != size_t(picture.width) * picture.height)
        throw std::invalid_argument("a " + std::to_string(picture.width) + "x" +
                                    std::to_string(picture.height) + " picture with " +
                                    std::to_string(picture.pixels.size()) + " pixels");
    size_t stride = dib_stride(picture.width, bits_per_pixel);
    bytes out;
    out.reserve(stride * picture.height);
    // The decrement sits in the test, so the body sees height - 1 down to 0, and a height of 0
    // runs no pass.
    for (uint32_t row = picture.height; row-- > 0;) {
        size_t row_start = out.size();
        for (uint32_t x = 0; x < picture.width; ++x)
            put_pixel(out, picture.at(x, row));
        // This would also cut a row longer than the stride, so put_pixel must not append more than
        // the depth allows.
        out.resize(row_start + stride, 0);
    }
    return out;
}

}  // namespace

bool is_dib_depth(unsigned bits_per_pixel)
{
    switch (bits_per_pixel) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

size_t dib_stride(uint32_t width, unsigned bits_per_pixel)
{
    size_t row_bits = size_t(width) * bits_per_pixel;
    // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    return (row_bits + 31) / 32 * 4;
}

uint16_t pixel_555(rgb colour)
{
    // The low three bits of each channel are dropped: 255 becomes 31 and 7 becomes 0.
    return uint16_t((colour.red >> 3) << 10 | (colour.green >> 3) << 5 | colour.blue >> 3);
}

bytes encode_dib8(const indexed_picture& picture)
{
    return bottom_up_rows(picture, 8, [](bytes& out, uint8_t index) { put_u8(out, index); });
}

bytes encode_dib16(const rgb_picture& picture)
{
    return bottom_up_rows(picture, 16, [](bytes& out, rgb c) { put_u16(out, pixel_555(c)); });
}

bytes encode_dib24(const rgb_picture& picture)
{
    return bottom_up_rows(picture, 24, [](bytes& out, rgb c) {
        put_u8(out, c.blue);
        put_u8(out, c.green);
        put_u8(out, c.red);
    });
}

bytes encode_dib32(const rgb_picture& picture)
{
    return bottom_up_rows(picture, 32, [](bytes& out, rgb c) {
        put_u8(out, c.blue);
        put_u8(out, c.green);
        put_u8(out, c.red);
        put_u8(out, 0);
    });
}

bytes encode_dib_packed(const indexed_picture& picture, unsigned bits_per_pixel)
{
    if (bits_per_pixel != 1 && bits_per_pixel != 2 && bits_per_pixel != 4)
        throw std::invalid_argument("packed indices have 1, 2 or 4 bits, not " +
                                    std::to_string(bits_per_pixel));
    const unsigned limit = 1u << bits_per_pixel;
    // An index too large would spill into its neighbour's bits, so all are checked before packing
    // starts.
    for (uint8_t index : picture.pixels)
        if (index >= limit)
            throw std::invalid_argument("index " + std::to_string(index) + " does not fit in " +
                                        std::to_string(bits_per_pixel) + " bits");
    // Pixels are gathered into the row's bytes as they come; a byte is complete after
    // 8 / bits pixels, and a row's last byte is completed with zero bits.
    const unsigned per_byte = 8 / bits_per_pixel;
    unsigned filled = 0;
    uint8_t pending = 0;
    uint32_t column = 0;
    return bottom_up_rows(picture, bits_per_pixel, [&](bytes& out, uint8_t index) {
        // At 2 bits a pixel the shifts are 6, 4, 2 and 0, so a row of indices 1, 2, 3 becomes 01
        // 10 11 00, or 6Ch.
        pending = uint8_t(pending | index << (8 - bits_per_pixel * (filled + 1)));
        ++filled;
        ++column;
        if (filled == per_byte || column == picture.width) {
            put_u8(out, pending);
            pending = 0;
            filled = 0;
        }
        // bottom_up_rows does not announce a new row, so the lambda counts columns itself; this
        // relies on pixels arriving from left to right.
        if (column == picture.width)
            column = 0;
    });
}

}  // namespace avi_writer
