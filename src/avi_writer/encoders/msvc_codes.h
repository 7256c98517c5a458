// What both MS Video 1 coders share: the order of the blocks and the writing of the code
// words, skip runs included.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "avi_writer/bytes.h"
#include "avi_writer/frame_source.h"

namespace avi_writer::msvc_codes {

// The largest skip a single word carries: 8400h + n with n up to 3FFh.
constexpr unsigned max_skip = 1023;
constexpr uint16_t skip_code = 0x8400;
constexpr uint16_t end_of_frame = 0x0000;
// The one-colour mark of a 16-bit code, and the eight-colour mark in its first colour.
constexpr uint16_t colour_mark = 0x8000;

// The flag bits of each quadrant (bottom-left, bottom-right, top-left, top-right).
constexpr uint16_t quadrant_bits[4] = {0x0033, 0x00CC, 0x3300, 0xCC00};

inline void check_block_size(const frame_source& source, const char* codec)
{
    if (source.width() == 0 || source.height() == 0 || source.width() % 4 || source.height() % 4)
        throw std::invalid_argument(
            std::string(codec) + " needs a width and height that are multiples of 4, not " +
            std::to_string(source.width()) + " x " + std::to_string(source.height()));
}

// The top-down row of pixel k (column k % 4, row k / 4 from the block's bottom) of the
// block in block row block_row, counted from the bottom of a picture of the given height.
inline uint32_t picture_row(uint32_t height, uint32_t block_row, unsigned k)
{
    return height - 1 - (4 * block_row + k / 4);
}

class code_writer {
public:
    void skip()
    {
        ++pending_;
        skipped_any_ = true;
    }
    // Starts a code: any skips waiting go out first.
    void word(uint16_t w)
    {
        flush();
        put_u16(out_, w);
    }
    void colour_byte(uint8_t b) { put_u8(out_, b); }
    void colour_word(uint16_t w) { put_u16(out_, w); }
    // The 16-bit form ends a frame with 0000h only once every block row is done, so its
    // trailing skips are written; the 8-bit form ends at 0000h wherever it stands.
    bytes finish(bool write_trailing_skips)
    {
        if (write_trailing_skips)
            flush();
        put_u16(out_, end_of_frame);
        return std::move(out_);
    }
    bool skipped_any() const { return skipped_any_; }

private:
    void flush()
    {
        while (pending_ > 0) {
            unsigned n = pending_ < max_skip ? pending_ : max_skip;
            put_u16(out_, uint16_t(skip_code + n));
            pending_ -= n;
        }
    }

    bytes out_;
    unsigned pending_ = 0;
    bool skipped_any_ = false;
};

}  // namespace avi_writer::msvc_codes
