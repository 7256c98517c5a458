/*
 * Builds a stream's data chunks by joining the stream number and a two-character type into the
 * chunk's FOURCC and moving the body in unchanged.
 */
#include <stdexcept>
#include <string>

#include "avi_writer/movie.h"

namespace avi_writer {

fourcc data_id(unsigned stream_number, std::string_view type)
{
    if (stream_number > 0xFF)
        throw std::invalid_argument("stream number " + std::to_string(stream_number) +
                                    " does not fit the two digits of a data chunk id");
    if (type.size() != 2)
        throw std::invalid_argument("a data chunk type has two characters, not '" +
                                    std::string(type) + "'");
    constexpr char digits[] = "0123456789ABCDEF";
    // Each half of the number picks a hexadecimal digit: stream 26 is 1Ah, so type "dc" gives
    // "1Adc". The limit of FFh keeps both indices below 16.
    return fourcc(uint8_t(digits[stream_number >> 4]), uint8_t(digits[stream_number & 15]),
                  uint8_t(type[0]), uint8_t(type[1]));
}

node data_chunk(unsigned stream_number, std::string_view type, bytes body)
{
    return chunk(data_id(stream_number, type), std::move(body));
}

node palette_change_chunk(unsigned stream_number, const palette_change& change)
{
    return data_chunk(stream_number, "pc", encode(change));
}

}  // namespace avi_writer
