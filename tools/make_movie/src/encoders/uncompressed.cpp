#include "make_movie/encoders/uncompressed.h"

#include <stdexcept>
#include <string>

#include "make_movie/avi_headers.h"
#include "make_movie/dib.h"

namespace make_movie {

uncompressed_encoder::uncompressed_encoder(uint16_t bit_count) : bit_count_(bit_count) {
    if (bit_count != 8 && bit_count != 16 && bit_count != 24)
        throw std::invalid_argument("uncompressed frames have 8, 16 or 24 bits a pixel, not " +
                                    std::to_string(bit_count));
}

uint32_t uncompressed_encoder::compression() const { return bi_rgb; }

encoded_frame uncompressed_encoder::encode(const frame_source& source, size_t n) {
    switch (bit_count_) {
    case 8:
        return {encode_dib8(source.indexed_frame(n))};
    case 16:
        return {encode_dib16(source.rgb_frame(n))};
    default:
        return {encode_dib24(source.rgb_frame(n))};
    }
}

}  // namespace make_movie
