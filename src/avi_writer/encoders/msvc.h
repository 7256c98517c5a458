// MS Video 1 frames in 'dc' chunks (handler "MSVC", biCompression 'CRAM'): a code for each
// 4 x 4 block, bottom block row first and left to right, ended by the word 0000h.
//
// Each block is either skipped (unchanged since the previous frame: runs of up to 1,023
// blocks as one word 8400h + n), or drawn in one colour, in two colours chosen by a flag
// bit a pixel, or in eight (two for each 2 x 2 quadrant). The coder takes the fewest colours
// whose error the quality allows, and otherwise the most faithful of the three.
//
// The 16-bit form carries 5-5-5 colour words, the 8-bit form palette indices; both keep the
// picture the player will show, so a block is skipped while it stays within the tolerance
// of what the screen already holds, or when its code would draw what is there already.
#pragma once

#include <memory>
#include <vector>

#include "avi_writer/encoders/frame_encoder.h"

namespace avi_writer {

struct block_coder_settings {
    // 0 to 100: 100 keeps every block as close as the codes allow, lower values let a
    // block be drawn in fewer colours at a larger error (0.32 levels of 255 a channel,
    // on average, for each point below 100).
    unsigned quality = 75;
    // A block whose every pixel lies within this many levels (of 255, in each channel) of
    // the previous frame's picture is skipped; 0 skips only blocks that are unchanged.
    unsigned tolerance = 0;
};

class msvc16_encoder final : public frame_encoder {
public:
    explicit msvc16_encoder(block_coder_settings settings = {});

    std::string chunk_type() const override { return "dc"; }
    fourcc handler() const override { return "MSVC"; }
    uint32_t compression() const override;
    uint16_t bit_count() const override { return 16; }
    bool uses_palette() const override { return false; }
    // Width and height must be multiples of 4 (and not 0).
    void check(const frame_source& source) const override;
    encoded_frame encode(const frame_source& source, size_t n) override;

private:
    block_coder_settings settings_;
    // The picture as the player will have drawn it, 5-5-5 words, top row first.
    std::vector<uint16_t> shown_;
};

class msvc8_encoder final : public frame_encoder {
public:
    explicit msvc8_encoder(block_coder_settings settings = {});

    std::string chunk_type() const override { return "dc"; }
    fourcc handler() const override { return "MSVC"; }
    uint32_t compression() const override;
    uint16_t bit_count() const override { return 8; }
    bool uses_palette() const override { return true; }
    // Width and height must be multiples of 4 (and not 0), and the source needs a palette.
    void check(const frame_source& source) const override;
    encoded_frame encode(const frame_source& source, size_t n) override;

private:
    block_coder_settings settings_;
    // The picture as the player will have drawn it, palette indices, top row first.
    std::vector<uint8_t> shown_;
};

}  // namespace avi_writer
