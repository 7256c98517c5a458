// A deterministic animated test picture of any size, drawn in the 3-3-2 colour cube:
//
// - the background runs from black at the top left through red (rightwards) and green
//   (downwards), with blue diagonal bands that move one step each frame;
// - a white square with a black border moves across and back;
// - a strip across the picture, an eighth of its height from the top, shows the frame number
//   in binary: 16 cells, most significant bit on the left, white for 1 and black for 0.
//
// In a picture of at least 2 x 8 pixels no two corners share a colour, so a picture drawn
// upside down or mirrored is told apart.
#pragma once

#include "avi_writer/frame_source.h"

namespace avi_writer {

class test_pattern final : public frame_source {
public:
    // Throws std::invalid_argument for a width or height of 0.
    test_pattern(uint32_t width, uint32_t height, size_t frames);

    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    size_t frame_count() const override { return frames_; }
    const palette& colours() const override { return colours_; }
    rgb_picture rgb_frame(size_t n) const override;
    indexed_picture indexed_frame(size_t n) const override;

private:
    uint32_t width_;
    uint32_t height_;
    size_t frames_;
    palette colours_;
};

}  // namespace avi_writer
