// Where the pictures of a movie come from: the test pattern, later decoded input pictures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "avi_writer/palette.h"
#include "avi_writer/picture.h"

namespace avi_writer {

class frame_source {
public:
    virtual ~frame_source() = default;

    virtual uint32_t width() const = 0;
    virtual uint32_t height() const = 0;
    virtual size_t frame_count() const = 0;
    // The palette of the source's indexed frames; what an 8-bit movie of it carries.
    virtual const palette& colours() const = 0;
    // Frame n (below frame_count) in colour.
    virtual rgb_picture rgb_frame(size_t n) const = 0;
    // Frame n as indices into colours(); by default each colour's nearest entry.
    virtual indexed_picture indexed_frame(size_t n) const;
};

}  // namespace avi_writer
