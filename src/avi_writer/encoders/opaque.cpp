/*
 * Narrows the depths to 8, 16 and 24 bits, after the uncompressed encoder in bytes_ has been built
 * with the same depth.
 */
#include "avi_writer/encoders/opaque.h"

#include <stdexcept>
#include <string>

namespace avi_writer {

opaque_encoder::opaque_encoder(fourcc handler, uint16_t bit_count)
    : handler_(handler), bytes_(bit_count)
{
    if (bit_count != 8 && bit_count != 16 && bit_count != 24)
        throw std::invalid_argument(
            "frames of another codec are written with 8, 16 or 24 bits, not " +
            std::to_string(bit_count));
}

}  // namespace avi_writer
