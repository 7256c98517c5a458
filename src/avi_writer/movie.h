// A movie described as streams and records, turned into the RIFF tree of an AVI file:
//
//   RIFF 'AVI '
//     LIST 'hdrl'  avih, then LIST 'strl' (strh, strf) for each stream
//     LIST 'movi'  the records: each a LIST 'rec ' of data chunks, or the chunks bare
//     idx1         one entry for each record and data chunk
//
// Every header field is derived from the description (frame count, buffer sizes, rates) and
// then handed to an optional edit function, so a caller changes only what a case needs.
// Header chunks can be cut, extended or given a false size, and any node can be inserted at
// the places listed in `place`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "avi_writer/avi_headers.h"
#include "avi_writer/bytes.h"
#include "avi_writer/palette.h"
#include "avi_writer/riff.h"

namespace avi_writer {

// How a header chunk is written: its body cut to or zero-extended to body_size, its size
// field replaced by declared_size, its pad byte left out.
struct chunk_shape {
    std::optional<size_t> body_size;
    std::optional<uint32_t> declared_size;
    bool pad = true;
};

struct video_format {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bit_count = 8;
    uint32_t compression = bi_rgb;
    // The stream header's fccHandler.
    fourcc handler = "DIB ";
    // Written after the bitmap header, in full.
    palette colours;
    // biClrUsed; colours.size() when not given.
    std::optional<uint32_t> clr_used;
};

struct audio_format {
    uint16_t channels = 1;
    uint32_t samples_per_sec = 11025;
    uint16_t bits_per_sample = 8;
    // The stream header's dwInitialFrames: how many frames' worth of sound lies ahead of the
    // picture. When not given, 0.75 s of frames (at least 1), as interleaving writers put it.
    std::optional<uint32_t> initial_frames;
};

struct stream {
    std::variant<video_format, audio_format> format;
    std::function<void(stream_header&)> edit_strh;
    // Video streams only.
    std::function<void(bitmap_info_header&)> edit_bitmap_header;
    // Audio streams only.
    std::function<void(pcm_wave_format&)> edit_wave_format;
    chunk_shape strh_shape;
    chunk_shape strf_shape;
    // Written after strf inside the stream's 'strl' list ("strd", "strn", "JUNK", ...).
    std::vector<node> extra_chunks;
};

stream video_stream(video_format format);
stream audio_stream(audio_format format);

// The chunks of one frame's time, written together: in one 'rec ' list, or one after another
// directly in 'movi'.
struct record {
    std::vector<node> chunks;
    // The index flags its video chunks as key frames.
    bool key_frame = true;
};

enum class data_layout { rec_lists, bare };

// Where an inserted node goes, in file order.
enum class place {
    before_hdrl,      // top level, first
    hdrl_after_avih,  // inside 'hdrl', between avih and the first 'strl'
    hdrl_end,         // inside 'hdrl', after the last 'strl'
    after_hdrl,       // top level, right after 'hdrl'
    before_movi,      // top level, right before 'movi' (after the after_hdrl nodes)
    movi_start,       // inside 'movi', before the first record
    movi_end,         // inside 'movi', after the last record
    after_movi,       // top level, between 'movi' and idx1
    end,              // top level, last
};

struct insertion {
    place where;
    node what;
};

struct movie {
    uint32_t micro_sec_per_frame = 66667;
    // Numbered in order: the first stream's data chunks are "00..", the second's "01..".
    std::vector<stream> streams;
    std::vector<record> records;
    data_layout layout = data_layout::rec_lists;
    bool write_index = true;
    std::vector<insertion> extras;
    std::function<void(main_header&)> edit_avih;
    chunk_shape avih_shape;
    // "RIFF" and "AVI " unless a case wants another signature or form type.
    fourcc riff_id = "RIFF";
    fourcc form = "AVI ";
    std::optional<uint32_t> riff_size;
};

// "00db" from 0 and "db": the stream number as two hexadecimal digits, then the type.
// Throws std::invalid_argument for a stream above 255 or a type that is not two characters.
fourcc data_id(unsigned stream_number, std::string_view type);
node data_chunk(unsigned stream_number, std::string_view type, bytes body);
node palette_change_chunk(unsigned stream_number, const palette_change& change);

// idx1 dwFlags.
constexpr uint32_t avi_index_list = 0x01;
constexpr uint32_t avi_index_key_frame = 0x10;
constexpr uint32_t avi_index_no_time = 0x100;

// The headers as they are written, derived and then edited: from the movie's records, or
// from the counts of records written a record at a time (the movie's own then unused).
struct movie_counts;
main_header movie_header(const movie& m);
main_header movie_header(const movie& m, const movie_counts& counts);
stream_header movie_stream_header(const movie& m, size_t stream_number);
stream_header movie_stream_header(const movie& m, const movie_counts& counts, size_t stream_number);
// The 'strf' body before its shape is applied.
bytes movie_stream_format(const movie& m, size_t stream_number);
bytes movie_stream_format(const movie& m, const movie_counts& counts, size_t stream_number);

// The whole file, written as movie_writer writes it.
bytes to_bytes(const movie& m);

// What counts the data of a movie made a record at a time, whose data is not held.
struct data_counts {
    uint32_t frames = 0;
    uint32_t largest_video = 0;  // the largest video chunk's body
    uint64_t sound_blocks = 0;   // sample frames of the second stream, when it is audio
    uint32_t largest_sound = 0;  // the largest sound chunk's body
    uint64_t largest_chunk = 0;
    uint64_t largest_record = 0;
};

// The 'hdrl' list of `m` (a video stream, then at most one audio stream) as written, with
// its stream lengths, suggested buffer sizes and data rate taken from `counts`. Each
// stream's own strh edit is replaced.
bytes header_list(movie m, const data_counts& counts);

}  // namespace avi_writer
