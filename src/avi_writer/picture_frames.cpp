/*
 * Hands out frames from pictures kept in memory, in either of two forms. Each constructor fills
 * one of the two vectors and has check_sizes refuse an empty or uneven set, so afterwards exactly
 * one vector holds pictures. The frame methods rely on that to tell which form they have, and
 * convert through the palette when the other is asked for.
 */
#include "avi_writer/picture_frames.h"

#include <stdexcept>
#include <string>

namespace avi_writer {

namespace {

// Serves both picture types, and sets width and height from the first picture before comparing the
// rest with it.
template <typename Picture>
void check_sizes(const std::vector<Picture>& frames, uint32_t& width, uint32_t& height)
{
    if (frames.empty())
        throw std::invalid_argument("a movie needs at least one picture");
    width = frames[0].width;
    height = frames[0].height;
    for (size_t n = 0; n < frames.size(); ++n) {
        const Picture& p = frames[n];
        if (p.pixels.size() != size_t(p.width) * p.height)
            throw std::invalid_argument("picture " + std::to_string(n) + " has " +
                                        std::to_string(p.pixels.size()) + " pixels, not " +
                                        std::to_string(p.width) + " x " + std::to_string(p.height));
        if (p.width != width || p.height != height)
            throw std::invalid_argument("picture " + std::to_string(n) + " is " +
                                        std::to_string(p.width) + " x " + std::to_string(p.height) +
                                        ", not " + std::to_string(width) + " x " +
                                        std::to_string(height) + " as the first");
    }
}

}  // namespace

picture_frames::picture_frames(std::vector<rgb_picture> frames, palette colours)
    : colours_(std::move(colours)), rgb_(std::move(frames))
{
    // Checks the member, as the parameter has been moved from by now.
    check_sizes(rgb_, width_, height_);
    count_ = rgb_.size();
}

picture_frames::picture_frames(std::vector<indexed_picture> frames, palette colours)
    : colours_(std::move(colours)), indexed_(std::move(frames))
{
    check_sizes(indexed_, width_, height_);
    count_ = indexed_.size();
}

rgb_picture picture_frames::rgb_frame(size_t n) const
{
    if (!rgb_.empty())
        return rgb_.at(n);
    // at() throws std::out_of_range for a number past the last picture, here as in the other
    // branches.
    return to_rgb(indexed_.at(n), colours_);
}

indexed_picture picture_frames::indexed_frame(size_t n) const
{
    if (!indexed_.empty())
        return indexed_.at(n);
    return to_indexed(rgb_.at(n), colours_);
}

}  // namespace avi_writer
