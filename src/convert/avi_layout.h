// The converted movie's file, laid out as make_movie writes an interleaved movie of 8-bit
// frames and 8-bit PCM sound, from its sizes alone: the head (RIFF header, header list,
// movi list header) is held whole; a record is assembled when its data is at hand, and
// idx1 is computed a piece at a time. Every frame is width x height bytes, so every size
// is known before a frame is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "avi_writer/bytes.h"
#include "avi_writer/palette.h"

namespace convert {

using avi_writer::bytes;

struct sound_shape {
    uint16_t channels = 1;
    uint32_t samples_per_sec = 22050;
    // Bytes of the whole track, a whole number of sample frames.
    uint64_t bytes = 0;
};

struct movie_shape {
    uint32_t micro_sec_per_frame = 0;
    uint32_t width = 0;  // a multiple of 4
    uint32_t height = 0;
    avi_writer::palette colours;
    size_t frames = 0;
    std::optional<sound_shape> sound;  // none, or a track of at least one sample frame
};

// The shape cut to the most frames (and the sound of their time) whose file a RIFF file
// holds, 4 GiB; the shape itself when it fits.
movie_shape fitting_riff(const movie_shape& shape);

class avi_layout {
public:
    // Throws std::invalid_argument for a movie no RIFF file holds (4 GiB or more).
    explicit avi_layout(const movie_shape& shape);

    const movie_shape& shape() const { return shape_; }
    const bytes& head() const { return head_; }
    size_t records() const { return record_starts_.size() - 1; }
    // Where record r starts in the file; records() gives the end of movi.
    uint64_t record_start(size_t r) const { return record_starts_[r]; }
    uint64_t file_size() const { return file_size_; }
    // The record holding a file offset inside movi's records.
    size_t record_at(uint64_t offset) const;
    // The sound's records of their own ahead of the picture (the stream's dwInitialFrames).
    uint32_t initial_frames() const { return initial_frames_; }

    // The frame record r carries, if any, and its share of the sound: sound_size(r) bytes
    // from sound_start(r) of the track.
    std::optional<size_t> frame_of(size_t r) const;
    size_t sound_size(size_t r) const { return r < sound_sizes_.size() ? sound_sizes_[r] : 0; }
    uint64_t sound_start(size_t r) const { return r < sound_starts_.size() ? sound_starts_[r] : 0; }

    // Record r as written: its 'rec ' list with the sound and then the frame (width x height
    // palette indices, bottom row first) it carries.
    bytes record(size_t r, const bytes& sound, const bytes& frame) const;
    // Up to count bytes of idx1 from file offset `at` (at least record_start(records())).
    size_t read_index(uint64_t at, uint8_t* to, size_t count) const;

private:
    std::vector<uint64_t> chunk_sizes(size_t r) const;
    bytes index_entries(size_t r) const;

    movie_shape shape_;
    std::vector<size_t> sound_sizes_;
    std::vector<uint64_t> sound_starts_;
    size_t lead_ = 0;
    uint32_t initial_frames_ = 0;
    bytes head_;
    std::vector<uint64_t> record_starts_;
    std::vector<uint64_t> entry_starts_;  // idx1 entries before each record; one more than records
    uint64_t file_size_ = 0;
};

}  // namespace convert
