// A movie of one video stream, its frames taken from a source and written by an encoder.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "avi_writer/encoders/frame_encoder.h"
#include "avi_writer/frame_source.h"
#include "avi_writer/movie.h"
#include "avi_writer/movie_writer.h"
#include "avi_writer/sound.h"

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

// What write_from_source wrote.
struct written_movie {
    uint64_t size = 0;
    uint32_t largest_frame = 0;
    uint32_t largest_sound_chunk = 0;
};

// movie_from_source's movie with, when a track is given, add_sound's sound, written to `out`
// a record at a time, a frame encoded as its record is written: the same bytes as to_bytes
// of the movie held whole. Throws as both do, and what `out` throws.
written_movie write_from_source(const frame_source& source, frame_encoder& encoder,
                                const source_options& options, const sound_source* track,
                                const sound_layout& layout, movie_output& out);

}  // namespace avi_writer
