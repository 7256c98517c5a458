// A movie of one video stream, its frames taken from a source and written by an encoder.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "avi_writer/encoders/frame_encoder.h"
#include "avi_writer/frame_source.h"
#include "avi_writer/movie.h"

namespace avi_writer {

struct source_options {
    uint32_t micro_sec_per_frame = 66667;
    data_layout layout = data_layout::rec_lists;
    // Palette changes by frame number, each written as a 'pc' chunk just ahead of that
    // frame's picture. Numbers at or past the last frame are not written.
    std::map<size_t, palette_change> palette_changes;
    // The two type characters of the video chunks in place of the encoder's own ("db",
    // "dc", "rt" ...), to write a format under another chunk type.
    std::optional<std::string> chunk_type;
};

// The microseconds of one frame at fps frames a second, rounded; 0 for a rate of 0 or less.
uint32_t frame_period_us(double fps);

// Throws std::invalid_argument when the encoder refuses the source (its size, a palette it
// needs), or for a chunk type that is not two characters.
movie movie_from_source(const frame_source& source, frame_encoder& encoder,
                        const source_options& options = {});

}  // namespace avi_writer
