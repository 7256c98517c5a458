// The converted movie's frames, decoded from the source front to back: frame k is the source
// picture shown at k frame periods after the first, mapped onto the movie's palette.
#pragma once

#include <string>

#include "convert/avi_layout.h"
#include "convert/picture_filter.h"
#include "convert/source_file.h"

namespace convert {

// The movie's palette, made from up to `samples` of the source's key frames spread over its
// length (each decoded on its own, no other frame needed), else from its first frames.
frame_handle sample_palette(const std::string& path, const source_survey& survey, uint32_t width,
                            uint32_t height, size_t samples = 16);

class picture_stream {
public:
    picture_stream(const std::string& path, const source_survey& survey, const movie_shape& shape,
                   frame_handle palette_picture, const std::string& dither);
    // Frame k, for k one more than the last asked (or the same again). Throws convert_error
    // when the source cannot be read; a packet that does not decode is passed over.
    bytes frame(size_t k);

private:
    bool decode_next();  // the next frame in picture order into next_; false at the end

    format_handle source_;
    codec_handle decoder_;
    int stream_;
    AVRational base_;
    double start_;
    double period_;
    double tolerance_;
    palette_mapper mapper_;
    frame_handle current_, next_;
    bool next_ready_ = false, ended_ = false, draining_ = false;
    packet_handle packet_;
    uint64_t current_number_ = 0, mapped_number_ = 0;
    bytes mapped_;
};

}  // namespace convert
