// What an AVI file holds, as the rewrap needs it: the movie header, the first video stream
// with its frames and palette changes, and the first sound stream with its samples.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "avi_writer/avi_headers.h"
#include "avi_writer/palette.h"
#include "avi_writer/riff.h"
#include "movi_walk.h"
#include "riff_reader.h"

namespace avi_writer::rewrap_detail {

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
    uint64_t offset = 0;
    uint64_t size = 0;
};

struct input_frame_place {
    data_place data;
    std::vector<data_place> palette_changes;
};

// The movie's headers and where its data lies.
struct input_layout {
    input_movie headers;  // its video.frames and audio->samples stay empty
    std::vector<file_range> movi_lists;
    unsigned video_number = 0;
    std::optional<unsigned> audio_number;
};

// Throws std::invalid_argument as read_input_movie does.
input_layout read_input_layout(uint64_t size, const read_at& read);

// A frame preceded by more palette changes than this is refused: no picture needs them.
constexpr size_t max_palette_changes = 65536;

// The video stream's frames, one at a time, each with the palette changes met since the
// one before. At the end, palette changes after the last frame are noted.
class frame_walk {
public:
    explicit frame_walk(const input_layout& layout) : walk_(&layout.movi_lists), layout_(&layout) {}
    // Throws std::invalid_argument for a frame of too many palette changes.
    std::optional<input_frame_place> next(input_window& file, note_list* notes);

private:
    movi_walk walk_;
    const input_layout* layout_;
};

// The sound stream's chunks, one at a time.
class sound_walk {
public:
    explicit sound_walk(const input_layout& layout) : walk_(&layout.movi_lists), layout_(&layout) {}
    std::optional<data_place> next(input_window& file);

private:
    movi_walk walk_;
    const input_layout* layout_;
};

// The movie as read_input_movie finds it, its frames and samples left in the file: every
// frame's place and every sound chunk's, for a movie held whole.
struct input_places {
    input_movie headers;
    std::vector<input_frame_place> frames;
    std::vector<data_place> samples;
};

input_places read_input_places(uint64_t size, const read_at& read);

}  // namespace avi_writer::rewrap_detail
