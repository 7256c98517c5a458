#include "convert/avi_layout.h"

#include <algorithm>
#include <stdexcept>

#include "avi_writer/movie.h"
#include "avi_writer/sound.h"

namespace convert {

using namespace avi_writer;

namespace {

uint64_t chunk_bytes(uint64_t body) { return 8 + body + (body & 1); }
uint32_t even(uint64_t size) { return uint32_t(size + (size & 1)); }

// The header list make_movie derives for the movie, the fields that count the data (lengths,
// the largest chunks and record) given from the layout, the data not being held.
bytes header_list(const movie_shape& s, uint32_t initial_frames, uint32_t largest_sound,
                  uint64_t largest_chunk, uint64_t largest_record)
{
    movie m;
    m.micro_sec_per_frame = s.micro_sec_per_frame;
    video_format video;
    video.width = s.width;
    video.height = s.height;
    video.bit_count = 8;
    video.colours = s.colours;
    m.streams.push_back(video_stream(video));
    data_counts counts;
    counts.frames = uint32_t(s.frames);
    counts.largest_video = s.width * s.height;
    counts.largest_sound = largest_sound;
    counts.largest_chunk = largest_chunk;
    counts.largest_record = largest_record;
    if (s.sound) {
        audio_format audio;
        audio.channels = s.sound->channels;
        audio.samples_per_sec = s.sound->samples_per_sec;
        audio.initial_frames = initial_frames;
        m.streams.push_back(audio_stream(audio));
        counts.sound_blocks = s.sound->bytes / s.sound->channels;
    }
    return avi_writer::header_list(std::move(m), counts);
}

}  // namespace

namespace {

movie_shape cut_to(const movie_shape& shape, size_t frames)
{
    movie_shape cut = shape;
    cut.frames = frames;
    if (cut.sound) {
        const uint64_t samples =
            uint64_t(frames) * shape.micro_sec_per_frame * cut.sound->samples_per_sec / 1000000;
        cut.sound->bytes = std::min(cut.sound->bytes, samples * cut.sound->channels);
        if (cut.sound->bytes == 0)
            cut.sound.reset();
    }
    return cut;
}

bool fits_riff(const movie_shape& shape)
{
    try {
        avi_layout{shape};
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

}  // namespace

movie_shape fitting_riff(const movie_shape& shape)
{
    // A frame takes at least its picture, and the sound no more than the file: the layout is
    // tried only within those bounds.
    const size_t most_frames = UINT32_MAX / (uint64_t(shape.width) * shape.height + 1);
    const bool sound_fits = !shape.sound || shape.sound->bytes < UINT32_MAX;
    if (shape.frames <= most_frames && sound_fits && fits_riff(shape))
        return shape;
    size_t low = 1;
    size_t high = std::min(shape.frames, most_frames);
    while (low < high) {
        const size_t middle = low + (high - low + 1) / 2;
        if (fits_riff(cut_to(shape, middle)))
            low = middle;
        else
            high = middle - 1;
    }
    return cut_to(shape, low);
}

avi_layout::avi_layout(const movie_shape& shape) : shape_(shape)
{
    const movie_shape& s = shape_;
    uint32_t largest_sound = 0;
    if (s.sound) {
        sound_sizes_ = sound_chunk_sizes(size_t(s.sound->bytes), s.sound->channels,
                                         s.sound->samples_per_sec, s.micro_sec_per_frame, 0);
        uint64_t at = 0;
        for (size_t size : sound_sizes_) {
            sound_starts_.push_back(at);
            at += size;
            largest_sound = std::max(largest_sound, uint32_t(size));
        }
        initial_frames_ = fitting_initial_frames(s.micro_sec_per_frame, even(largest_sound));
        lead_ = std::min<size_t>(initial_frames_, sound_sizes_.size());
    }
    const size_t records = std::max(lead_ + s.frames, sound_sizes_.size());

    uint64_t largest_chunk = 0, largest_record = 0, movi_bytes = 0, entries = 0;
    std::vector<uint64_t> record_sizes(records);
    for (size_t r = 0; r < records; ++r) {
        const std::vector<uint64_t> sizes = chunk_sizes(r);
        uint64_t inside = 0;
        for (uint64_t size : sizes) {
            inside += chunk_bytes(size);
            largest_chunk = std::max(largest_chunk, size);
        }
        largest_record = std::max(largest_record, inside);
        record_sizes[r] = 12 + inside;
        movi_bytes += record_sizes[r];
        entry_starts_.push_back(entries);
        entries += 1 + sizes.size();
    }
    entry_starts_.push_back(entries);

    const bytes hdrl =
        header_list(s, initial_frames_, largest_sound, largest_chunk, largest_record);
    const uint64_t index_bytes = 16 * entries;
    const uint64_t riff_body = 4 + hdrl.size() + (12 + movi_bytes) + (8 + index_bytes);
    if (riff_body > UINT32_MAX)
        throw std::invalid_argument("the movie would be larger than a RIFF file holds (4 GiB)");
    put_fourcc(head_, "RIFF");
    put_u32(head_, uint32_t(riff_body));
    put_fourcc(head_, "AVI ");
    put_bytes(head_, hdrl);
    put_fourcc(head_, "LIST");
    put_u32(head_, uint32_t(4 + movi_bytes));
    put_fourcc(head_, "movi");

    uint64_t at = head_.size();
    for (size_t r = 0; r < records; ++r) {
        record_starts_.push_back(at);
        at += record_sizes[r];
    }
    record_starts_.push_back(at);
    file_size_ = at + 8 + index_bytes;
}

size_t avi_layout::record_at(uint64_t offset) const
{
    return size_t(std::upper_bound(record_starts_.begin(), record_starts_.end(), offset) -
                  record_starts_.begin()) -
           1;
}

std::optional<size_t> avi_layout::frame_of(size_t r) const
{
    if (r < lead_ || r - lead_ >= shape_.frames)
        return std::nullopt;
    return r - lead_;
}

std::vector<uint64_t> avi_layout::chunk_sizes(size_t r) const
{
    std::vector<uint64_t> sizes;
    if (r < sound_sizes_.size())
        sizes.push_back(sound_sizes_[r]);
    if (frame_of(r))
        sizes.push_back(uint64_t(shape_.width) * shape_.height);
    return sizes;
}

bytes avi_layout::record(size_t r, const bytes& sound, const bytes& frame) const
{
    std::vector<node> chunks;
    if (r < sound_sizes_.size())
        chunks.push_back(data_chunk(1, "wb", resized(sound, sound_sizes_[r])));
    if (frame_of(r))
        chunks.push_back(data_chunk(0, "db", resized(frame, size_t(shape_.width) * shape_.height)));
    return to_bytes(list("rec ", std::move(chunks)));
}

// The idx1 entries of one record: the list's, then each chunk's. Offsets count from the
// "movi" list type and name a chunk's header; lengths are size fields.
bytes avi_layout::index_entries(size_t r) const
{
    bytes out;
    const uint64_t movi_type = head_.size() - 4;
    uint64_t offset = record_starts_[r] - movi_type;
    put_fourcc(out, "rec ");
    put_u32(out, avi_index_list);
    put_u32(out, uint32_t(offset));
    put_u32(out, uint32_t(record_starts_[r + 1] - record_starts_[r] - 8));
    offset += 12;
    auto entry = [&](fourcc id, uint64_t size) {
        put_fourcc(out, id);
        put_u32(out, avi_index_key_frame);
        put_u32(out, uint32_t(offset));
        put_u32(out, uint32_t(size));
        offset += chunk_bytes(size);
    };
    if (r < sound_sizes_.size())
        entry(data_id(1, "wb"), sound_sizes_[r]);
    if (frame_of(r))
        entry(data_id(0, "db"), uint64_t(shape_.width) * shape_.height);
    return out;
}

size_t avi_layout::read_index(uint64_t at, uint8_t* to, size_t count) const
{
    const uint64_t index_start = record_starts_.back();
    size_t done = 0;
    while (done < count && at < file_size_) {
        bytes piece;
        uint64_t piece_start = 0;
        if (at < index_start + 8) {
            put_fourcc(piece, "idx1");
            put_u32(piece, uint32_t(16 * entry_starts_.back()));
            piece_start = index_start;
        } else {
            const uint64_t entry = (at - index_start - 8) / 16;
            const size_t r =
                size_t(std::upper_bound(entry_starts_.begin(), entry_starts_.end(), entry) -
                       entry_starts_.begin()) -
                1;
            piece = index_entries(r);
            piece_start = index_start + 8 + 16 * entry_starts_[r];
        }
        const size_t into = size_t(at - piece_start);
        const size_t take = std::min(count - done, piece.size() - into);
        std::copy_n(piece.begin() + long(into), take, to + done);
        done += take;
        at += take;
    }
    return done;
}

}  // namespace convert
