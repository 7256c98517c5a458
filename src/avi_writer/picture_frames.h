// A frame source over pictures held in memory: colour pictures (reduced to the palette's
// nearest entries where an 8-bit movie needs indices) or palette pictures with their
// palette.
#pragma once

#include <vector>

#include "avi_writer/frame_source.h"

namespace avi_writer {

class picture_frames final : public frame_source {
public:
    // Throws std::invalid_argument when there are no pictures, a picture's pixel count is not
    // its width x height, or the pictures differ in size.
    explicit picture_frames(std::vector<rgb_picture> frames, palette colours = cube_palette());
    picture_frames(std::vector<indexed_picture> frames, palette colours);

    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    size_t frame_count() const override { return count_; }
    const palette& colours() const override { return colours_; }
    rgb_picture rgb_frame(size_t n) const override;
    indexed_picture indexed_frame(size_t n) const override;

private:
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    size_t count_ = 0;
    palette colours_;
    std::vector<rgb_picture> rgb_;
    std::vector<indexed_picture> indexed_;
};

}  // namespace avi_writer
