// What an AVI file holds, as the rewrap needs it: the movie header, the first video stream
// with its frames and palette changes, and the first sound stream with its samples.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "make_movie/avi_headers.h"
#include "make_movie/palette.h"
#include "make_movie/riff.h"
#include "riff_reader.h"

namespace make_movie::rewrap_detail {

struct input_frame {
    bytes data;
    // The bodies of the 'pc' chunks met since the previous frame.
    std::vector<bytes> palette_changes;
};

struct input_video {
    stream_header header;
    bitmap_info_header format;
    palette colours;
    // 'strd' and 'strn' chunks, kept as they are.
    std::vector<node> extra_chunks;
    std::vector<input_frame> frames;
};

struct input_audio {
    stream_header header;
    uint16_t format_tag = 0;
    uint16_t channels = 0;
    uint32_t samples_per_sec = 0;
    uint16_t bits_per_sample = 0;
    bytes samples;
};

struct input_movie {
    main_header avih;
    input_video video;
    std::optional<input_audio> audio;
    std::vector<std::string> notes;
};

// Throws std::invalid_argument for a file that is not an AVI file, or has no video stream.
input_movie read_input_movie(const bytes& data);

// Where a chunk's body lies in the file, after any cut to fit.
struct data_place {
    size_t offset = 0;
    size_t size = 0;
};

struct input_frame_place {
    data_place data;
    std::vector<data_place> palette_changes;
};

// The movie as read_input_movie finds it, its frames and samples left in the file: `headers`
// holds everything else (its video.frames and audio->samples stay empty).
struct input_places {
    input_movie headers;
    std::vector<input_frame_place> frames;
    // The sound stream's chunks, in order.
    std::vector<data_place> samples;
};

input_places read_input_places(size_t size, const read_at& read);

}  // namespace make_movie::rewrap_detail
