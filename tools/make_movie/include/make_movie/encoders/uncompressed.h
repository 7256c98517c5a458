// Uncompressed DIB frames of 8, 16 (5-5-5) or 24 bits a pixel, in 'db' chunks.
#pragma once

#include <memory>

#include "make_movie/encoders/frame_encoder.h"

namespace make_movie {

class uncompressed_encoder final : public frame_encoder {
public:
    // Throws std::invalid_argument for a depth other than 8, 16 or 24.
    explicit uncompressed_encoder(uint16_t bit_count);

    std::string chunk_type() const override { return "db"; }
    fourcc handler() const override { return "DIB "; }
    uint32_t compression() const override;
    uint16_t bit_count() const override { return bit_count_; }
    bool uses_palette() const override { return bit_count_ == 8; }
    encoded_frame encode(const frame_source& source, size_t n) override;

private:
    uint16_t bit_count_;
};

}  // namespace make_movie
