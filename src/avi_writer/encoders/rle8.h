// RLE8 frames in 'dc' chunks (handler "RLE ", biCompression BI_RLE8): palette indices as
// byte pairs, rows bottom first.
//
//   n c          n = 1..255: n pixels of index c
//   00 00        end of line: the next row up, from its left edge
//   00 01        end of bitmap
//   00 02 dx dy  delta: dx pixels right and dy rows up, leaving the pixels passed over
//   00 m ...     m = 3..255: m indices as they are, then a zero byte when m is odd
//
// The first frame writes every row. Later frames write only the rows and stretches that
// changed, and pass over the rest with deltas: the picture under them is the previous one.
// Every row written ends with an end of line, the frame with an end of bitmap.
#pragma once

#include <vector>

#include "avi_writer/encoders/frame_encoder.h"

namespace avi_writer {

class rle8_encoder final : public frame_encoder {
public:
    std::string chunk_type() const override { return "dc"; }
    fourcc handler() const override { return "RLE "; }
    uint32_t compression() const override;
    uint16_t bit_count() const override { return 8; }
    bool uses_palette() const override { return true; }
    // The source needs a palette and a width of at least 1.
    void check(const frame_source& source) const override;
    encoded_frame encode(const frame_source& source, size_t n) override;

private:
    indexed_picture previous_;
};

// One row's pixels as runs: encoded runs where three or more repeat; between them, the
// shorter of short encoded runs and an absolute run of 3..255 pixels.
void put_rle8_pixels(bytes& out, const uint8_t* pixels, size_t count);

}  // namespace avi_writer
