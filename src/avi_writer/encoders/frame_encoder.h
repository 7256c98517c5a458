// A frame format: what the stream headers say about it and how one frame becomes the body
// of a data chunk.
#pragma once

#include <cstddef>
#include <string>

#include "avi_writer/bytes.h"
#include "avi_writer/frame_source.h"

namespace avi_writer {

struct encoded_frame {
    bytes data;
    // A frame that needs no earlier one to be drawn.
    bool key_frame = true;
};

class frame_encoder {
public:
    virtual ~frame_encoder() = default;

    // The two characters after the stream number of its data chunks ("db", "dc").
    virtual std::string chunk_type() const = 0;
    // The stream header's fccHandler.
    virtual fourcc handler() const = 0;
    // biCompression and biBitCount of the stream format.
    virtual uint32_t compression() const = 0;
    virtual uint16_t bit_count() const = 0;
    // Whether the stream format carries a palette (8 bits a pixel or fewer).
    virtual bool uses_palette() const = 0;
    // The palette the stream format carries, when it carries one: by default the source's.
    virtual palette stream_colours(const frame_source& source) const { return source.colours(); }
    // Throws std::invalid_argument for a source the format cannot hold (a size it does not
    // allow); called once before the first frame.
    virtual void check(const frame_source& source) const { (void)source; }
    // Frames are asked for in order, 0, 1, 2 ..., so an encoder may keep the previous one.
    virtual encoded_frame encode(const frame_source& source, size_t n) = 0;
};

}  // namespace avi_writer
