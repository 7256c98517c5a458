// Raw YVU9 frames in 'rt' chunks (handler and biCompression "YVU9", biBitCount 9): a Y
// plane of W x H bytes, then a V plane and a U plane of (W / 4) x (H / 4) bytes, one sample
// for each 4 x 4 block, every plane top row first and without padding.
//
// Full-range BT.601: Y = 0.299 R + 0.587 G + 0.114 B, U = 128 + 0.564 (B - Y),
// V = 128 + 0.713 (R - Y), the chroma averaged over the block.
#pragma once

#include "avi_writer/encoders/frame_encoder.h"

namespace avi_writer {

class yvu9_encoder final : public frame_encoder {
public:
    std::string chunk_type() const override { return "rt"; }
    fourcc handler() const override { return "YVU9"; }
    uint32_t compression() const override;
    uint16_t bit_count() const override { return 9; }
    bool uses_palette() const override { return false; }
    // Width and height must be multiples of 4 (and not 0).
    void check(const frame_source& source) const override;
    encoded_frame encode(const frame_source& source, size_t n) override;
};

bytes encode_yvu9(const rgb_picture& picture);

}  // namespace avi_writer
