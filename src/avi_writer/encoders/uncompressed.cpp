/*
 * Writes frames as plain DIB pixels at the depth set on construction. Below 8 bits the source's
 * own palette is used if it fits, else a fixed small one. stream_colours and encode both decide
 * this through fits and have to agree, or the indices would point into a different palette from
 * the stream's.
 */
#include "avi_writer/encoders/uncompressed.h"

#include <stdexcept>
#include <string>

#include "avi_writer/avi_headers.h"
#include "avi_writer/dib.h"

namespace avi_writer {

namespace {

bool packed(uint16_t bit_count) { return bit_count < 8; }

// A palette of 16 colours fits 4 bits and one of 17 does not. An empty palette never fits.
bool fits(const palette& colours, uint16_t bit_count)
{
    return !colours.empty() && colours.size() <= (size_t(1) << bit_count);
}

}  // namespace

// Each palette fills its depth exactly, with 2, 4 or 16 entries; other depths throw.
palette small_palette(unsigned bits_per_pixel)
{
    switch (bits_per_pixel) {
    case 1:
        return {{0, 0, 0}, {255, 255, 255}};
    case 2:
        return {{0, 0, 0}, {0, 170, 170}, {170, 0, 170}, {255, 255, 255}};
    case 4:
        return {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    default:
        throw std::invalid_argument("no fixed palette of " + std::to_string(bits_per_pixel) +
                                    " bits");
    }
}

uncompressed_encoder::uncompressed_encoder(uint16_t bit_count) : bit_count_(bit_count)
{
    if (!is_dib_depth(bit_count))
        throw std::invalid_argument(
            "uncompressed frames have 1, 2, 4, 8, 16, 24 or 32 bits a pixel, not " +
            std::to_string(bit_count));
}

uint32_t uncompressed_encoder::compression() const { return bi_rgb; }

palette uncompressed_encoder::stream_colours(const frame_source& source) const
{
    // From 8 bits up the source's palette is passed on as it is, even when empty.
    if (!packed(bit_count_) || fits(source.colours(), bit_count_))
        return source.colours();
    return small_palette(bit_count_);
}

encoded_frame uncompressed_encoder::encode(const frame_source& source, size_t n)
{
    switch (bit_count_) {
    case 8:
        return {encode_dib8(source.indexed_frame(n))};
    case 16:
        return {encode_dib16(source.rgb_frame(n))};
    case 24:
        return {encode_dib24(source.rgb_frame(n))};
    case 32:
        return {encode_dib32(source.rgb_frame(n))};
    default:
        // Depths 1, 2 and 4 end here. When the palette does not fit, the frame is fetched as RGB
        // and matched to the fixed colours, since its own indices could exceed the depth.
        if (fits(source.colours(), bit_count_))
            return {encode_dib_packed(source.indexed_frame(n), bit_count_)};
        return {encode_dib_packed(to_indexed(source.rgb_frame(n), small_palette(bit_count_)),
                                  bit_count_)};
    }
}

}  // namespace avi_writer
