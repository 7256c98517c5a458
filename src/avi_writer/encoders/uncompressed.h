// Uncompressed DIB frames in 'db' chunks: 1, 2, 4 or 8 bits a pixel of palette indices,
// 16 (5-5-5), 24 or 32 bits of colour.
#pragma once

#include <memory>

#include "avi_writer/encoders/frame_encoder.h"

namespace avi_writer {

class uncompressed_encoder final : public frame_encoder {
public:
    // Throws std::invalid_argument for a depth other than 1, 2, 4, 8, 16, 24 or 32.
    explicit uncompressed_encoder(uint16_t bit_count);

    std::string chunk_type() const override { return "db"; }
    fourcc handler() const override { return "DIB "; }
    uint32_t compression() const override;
    uint16_t bit_count() const override { return bit_count_; }
    bool uses_palette() const override { return bit_count_ <= 8; }
    // Below 8 bits: the source's palette when it has few enough entries, otherwise a fixed
    // one (black and white; black, cyan, magenta, white; the 16 colours of the VGA text
    // screen) to which every picture is reduced.
    palette stream_colours(const frame_source& source) const override;
    encoded_frame encode(const frame_source& source, size_t n) override;

private:
    uint16_t bit_count_;
};

// The fixed palettes of the depths below 8 bits.
palette small_palette(unsigned bits_per_pixel);

}  // namespace avi_writer
