// Uncompressed device-independent bitmap frames, as a 'db' chunk holds them: rows stored
// bottom row first, each row padded with zero bytes to a multiple of 4.
#pragma once

#include <cstdint>

#include "avi_writer/bytes.h"
#include "avi_writer/picture.h"

namespace avi_writer {

// The encoders throw std::invalid_argument for a picture whose pixel count is not width x
// height.

// 1, 2, 4, 8, 16, 24 or 32: the depths an uncompressed frame may have.
bool is_dib_depth(unsigned bits_per_pixel);

// Bytes from one stored row to the next.
size_t dib_stride(uint32_t width, unsigned bits_per_pixel);

// One byte a pixel, the palette index.
bytes encode_dib8(const indexed_picture& picture);
// A 16-bit little-endian word a pixel: bit 15 zero, red 14-10, green 9-5, blue 4-0, each the
// top five bits of the 8-bit channel.
bytes encode_dib16(const rgb_picture& picture);
// Three bytes a pixel: blue, green, red.
bytes encode_dib24(const rgb_picture& picture);
// Four bytes a pixel: blue, green, red, 0.
bytes encode_dib32(const rgb_picture& picture);
// Palette indices packed into bytes, the leftmost pixel in the top bits: 1, 2 or 4 bits a
// pixel. Throws std::invalid_argument for an index that does not fit those bits.
bytes encode_dib_packed(const indexed_picture& picture, unsigned bits_per_pixel);

uint16_t pixel_555(rgb colour);

}  // namespace avi_writer
