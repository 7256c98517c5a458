// Frames of a codec the player does not decode: 'dc' chunks under any handler code, their
// bytes those of an uncompressed frame of the given depth (meaningless to a decoder of that
// codec, which is all a test of the unsupported-codec path needs).
#pragma once

#include "avi_writer/encoders/frame_encoder.h"
#include "avi_writer/encoders/uncompressed.h"

namespace avi_writer {

class opaque_encoder final : public frame_encoder {
public:
    // Throws std::invalid_argument for a depth that uncompressed frames do not have.
    opaque_encoder(fourcc handler, uint16_t bit_count);

    std::string chunk_type() const override { return "dc"; }
    fourcc handler() const override { return handler_; }
    uint32_t compression() const override { return handler_.value(); }
    uint16_t bit_count() const override { return bytes_.bit_count(); }
    bool uses_palette() const override { return bytes_.uses_palette(); }
    palette stream_colours(const frame_source& source) const override
    {
        return bytes_.stream_colours(source);
    }
    encoded_frame encode(const frame_source& source, size_t n) override
    {
        return bytes_.encode(source, n);
    }

private:
    fourcc handler_;
    uncompressed_encoder bytes_;
};

}  // namespace avi_writer
