#include "make_movie/rewrap_stream.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "../movie_statistics.h"
#include "copy_plan.h"
#include "input_movie.h"
#include "make_movie/movie.h"
#include "make_movie/sound.h"

namespace make_movie {

using namespace rewrap_detail;

namespace {

uint64_t even(uint64_t size) { return size + (size & 1); }
uint64_t chunk_bytes(uint64_t body) { return 8 + even(body); }

// Where `at` falls in a list of ascending starts: the index of the last start not above it.
size_t index_of(const std::vector<uint64_t>& starts, uint64_t at)
{
    return size_t(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
}

}  // namespace

struct rewrap_stream::layout {
    read_at input;
    input_places places;
    copy_plan plan;
    std::vector<std::string> notes;

    // The sound's chunks: the copy's bytes each holds, and where each starts in the copy's sound.
    std::vector<size_t> sound_sizes;
    std::vector<uint64_t> sound_starts;
    // The input's sound chunks, where each starts in the input's sound.
    std::vector<uint64_t> sample_starts;
    size_t lead = 0;
    size_t records = 0;

    // The file: the head (RIFF header, header list, movi list header) held whole, then the
    // records, then idx1's header and its entries, a record's at a time.
    bytes head;
    std::vector<uint64_t>
        record_starts;  // in the file; one more than records, the last the end of movi
    std::vector<uint64_t> entry_starts;  // idx1 entries before each record; one more than records
    uint64_t index_start = 0;            // idx1's header
    uint64_t file_size = 0;

    std::optional<size_t> cached_record;
    bytes cached;
    bool cached_is_index = false;

    std::optional<size_t> frame_of(size_t record) const
    {
        const size_t first = plan.sound ? lead : 0;
        if (record < first || record - first >= places.frames.size())
            return std::nullopt;
        return record - first;
    }
    uint64_t frame_size(size_t frame) const
    {
        return copy_frame_size(plan, places.frames[frame].data.size);
    }
    // The sizes of a record's data chunks, in file order: sound, palette changes, picture.
    std::vector<uint64_t> chunk_sizes(size_t record) const
    {
        std::vector<uint64_t> sizes;
        if (plan.sound && record < sound_sizes.size())
            sizes.push_back(sound_sizes[record]);
        if (const auto frame = frame_of(record)) {
            for (const data_place& change : places.frames[*frame].palette_changes)
                sizes.push_back(change.size);
            sizes.push_back(frame_size(*frame));
        }
        return sizes;
    }

    bytes input_bytes(const data_place& place) const
    {
        bytes out(place.size);
        if (place.size && !input(place.offset, out.data(), place.size))
            throw std::runtime_error("the movie cannot be read at offset " +
                                     std::to_string(place.offset));
        return out;
    }
    // Bytes [at, at + count) of the input's sound, its chunks end to end.
    void input_sound(size_t at, size_t count, uint8_t* to) const
    {
        while (count > 0) {
            const size_t k = index_of(sample_starts, at);
            const data_place& place = places.samples[k];
            const size_t into = size_t(at - sample_starts[k]);
            const size_t take = std::min(count, place.size - into);
            if (!input(place.offset + into, to, take))
                throw std::runtime_error("the movie cannot be read at offset " +
                                         std::to_string(place.offset + into));
            at += take;
            to += take;
            count -= take;
        }
    }

    bytes record_bytes(size_t record) const
    {
        std::vector<node> chunks;
        if (plan.sound && record < sound_sizes.size()) {
            bytes body(sound_sizes[record]);
            copy_samples(
                plan, size_t(sound_starts[record]), body.size(), body.data(),
                [this](size_t at, size_t count, uint8_t* to) { input_sound(at, count, to); });
            chunks.push_back(data_chunk(1, "wb", std::move(body)));
        }
        if (const auto frame = frame_of(record)) {
            const input_frame_place& f = places.frames[*frame];
            for (const data_place& change : f.palette_changes)
                chunks.push_back(data_chunk(0, "pc", input_bytes(change)));
            bool resized = false;
            chunks.push_back(
                data_chunk(0, plan.type, copy_frame(plan, input_bytes(f.data), resized)));
        }
        return to_bytes(list("rec ", std::move(chunks)));
    }

    // The idx1 entries of one record: the list's, then each chunk's. Offsets count from the
    // "movi" list type and name a chunk's header; lengths are size fields.
    bytes index_entries(size_t record) const
    {
        bytes out;
        const uint64_t movi_type = head.size() - 4;
        uint64_t offset = record_starts[record] - movi_type;
        const std::vector<uint64_t> sizes = chunk_sizes(record);
        uint64_t inside = 4;
        for (uint64_t size : sizes)
            inside += chunk_bytes(size);
        put_fourcc(out, "rec ");
        put_u32(out, avi_index_list);
        put_u32(out, uint32_t(offset));
        put_u32(out, uint32_t(inside));
        offset += 12;
        size_t k = 0;
        auto entry = [&](fourcc id, uint32_t flags) {
            put_fourcc(out, id);
            put_u32(out, flags);
            put_u32(out, uint32_t(offset));
            put_u32(out, uint32_t(sizes[k]));
            offset += chunk_bytes(sizes[k]);
            ++k;
        };
        if (plan.sound && record < sound_sizes.size())
            entry(data_id(1, "wb"), avi_index_key_frame);
        if (const auto frame = frame_of(record)) {
            for (size_t i = 0; i < places.frames[*frame].palette_changes.size(); ++i)
                entry(data_id(0, "pc"), avi_index_no_time);
            entry(data_id(0, plan.type), avi_index_key_frame);
        }
        return out;
    }

    void build(const rewrap_options& options, uint64_t input_size);
    bytes header_list(uint32_t largest_video, uint32_t largest_sound, uint32_t largest_chunk,
                      uint64_t largest_record) const;
};

// The header list as the whole copy's movie derives it; the fields that count the data
// (lengths, the largest chunks and record) are given from the layout, the data not being held.
bytes rewrap_stream::layout::header_list(uint32_t largest_video, uint32_t largest_sound,
                                         uint32_t largest_chunk, uint64_t largest_record) const
{
    movie m;
    m.micro_sec_per_frame = plan.micro_sec_per_frame;
    m.streams.push_back(copy_video_stream(plan));
    const uint32_t frames = uint32_t(places.frames.size());
    m.streams[0].edit_strh = [=](stream_header& h) {
        h.length = frames;
        h.suggested_buffer_size = round_up_even(largest_video);
    };
    const auto keep_pels = m.streams[0].edit_bitmap_header;
    const bool compressed = plan.format.compression != bi_rgb;
    m.streams[0].edit_bitmap_header = [=](bitmap_info_header& h) {
        if (compressed)
            h.size_image = largest_video;
        keep_pels(h);
    };
    if (plan.sound) {
        m.streams.push_back(audio_stream(copy_audio_format(plan)));
        const uint32_t block_align = plan.sound->channels;
        const uint64_t total = plan.sound->bytes;
        m.streams[1].edit_strh = [=](stream_header& h) {
            h.length = uint32_t(total / block_align);
            h.suggested_buffer_size = round_up_even(largest_sound);
        };
    }
    const uint32_t period = plan.micro_sec_per_frame;
    m.edit_avih = [=](main_header& h) {
        h.total_frames = frames;
        h.suggested_buffer_size = round_up_even(largest_chunk);
        if (period)
            h.max_bytes_per_sec = uint32_t(largest_record * 1000000 / period);
    };
    const node tree = build_tree(m);
    return to_bytes(*find(tree, "hdrl"));
}

void rewrap_stream::layout::build(const rewrap_options& options, uint64_t input_size)
{
    places = read_input_places(
        size_t(input_size),
        [this](size_t offset, uint8_t* to, size_t count) { return input(offset, to, count); });
    uint64_t sample_bytes = 0;
    for (const data_place& p : places.samples) {
        sample_starts.push_back(sample_bytes);
        sample_bytes += p.size;
    }
    plan = plan_copy(places.headers, places.frames.size(), size_t(sample_bytes), options);

    notes = places.headers.notes;
    notes.insert(notes.end(), plan.format_notes.begin(), plan.format_notes.end());
    if (std::any_of(places.frames.begin(), places.frames.end(), [this](const input_frame_place& f) {
            return copy_frame_size(plan, f.data.size) != f.data.size;
        }))
        notes.push_back("frames that were not whole pictures cut or filled to size");
    notes.insert(notes.end(), plan.sound_notes.begin(), plan.sound_notes.end());

    records = places.frames.size();
    if (plan.sound) {
        const copy_sound& s = *plan.sound;
        sound_sizes =
            sound_chunk_sizes(s.bytes, s.channels, s.samples_per_sec, plan.micro_sec_per_frame, 0);
        uint64_t at = 0;
        for (size_t size : sound_sizes) {
            sound_starts.push_back(at);
            at += size;
        }
        lead = std::min<size_t>(plan.initial_frames, sound_sizes.size());
        records = std::max(lead + places.frames.size(), sound_sizes.size());
    }

    uint32_t largest_video = 0, largest_sound = 0, largest_chunk = 0;
    uint64_t largest_record = 0, movi_bytes = 0, entries = 0;
    std::vector<uint64_t> record_sizes(records);
    for (size_t r = 0; r < records; ++r) {
        const std::vector<uint64_t> sizes = chunk_sizes(r);
        uint64_t inside = 0;
        for (uint64_t size : sizes) {
            inside += chunk_bytes(size);
            largest_chunk = std::max(largest_chunk, uint32_t(size));
        }
        const bool has_sound = plan.sound && r < sound_sizes.size();
        if (has_sound)
            largest_sound = std::max(largest_sound, uint32_t(sound_sizes[r]));
        if (frame_of(r))
            largest_video = std::max(largest_video, uint32_t(sizes.back()));
        largest_record = std::max(largest_record, inside);
        record_sizes[r] = 12 + inside;
        movi_bytes += record_sizes[r];
        entry_starts.push_back(entries);
        entries += 1 + sizes.size();
    }
    entry_starts.push_back(entries);

    const bytes hdrl = header_list(largest_video, largest_sound, largest_chunk, largest_record);
    const uint64_t index_bytes = 16 * entries;
    const uint64_t riff_body = 4 + hdrl.size() + (12 + movi_bytes) + (8 + index_bytes);
    if (riff_body > UINT32_MAX)
        throw std::invalid_argument("the copy would be larger than a RIFF file holds (4 GiB)");
    put_fourcc(head, "RIFF");
    put_u32(head, uint32_t(riff_body));
    put_fourcc(head, "AVI ");
    put_bytes(head, hdrl);
    put_fourcc(head, "LIST");
    put_u32(head, uint32_t(4 + movi_bytes));
    put_fourcc(head, "movi");

    uint64_t at = head.size();
    for (size_t r = 0; r < records; ++r) {
        record_starts.push_back(at);
        at += record_sizes[r];
    }
    record_starts.push_back(at);
    index_start = at;
    file_size = at + 8 + index_bytes;
}

rewrap_stream::rewrap_stream(uint64_t input_size, read_at read, const rewrap_options& options)
    : layout_(std::make_unique<layout>())
{
    layout_->input = std::move(read);
    layout_->build(options, input_size);
}

rewrap_stream::~rewrap_stream() = default;

uint64_t rewrap_stream::size() const { return layout_->file_size; }

const std::vector<std::string>& rewrap_stream::notes() const { return layout_->notes; }

size_t rewrap_stream::read(uint64_t at, uint8_t* to, size_t count)
{
    layout& l = *layout_;
    size_t done = 0;
    while (done < count && at < l.file_size) {
        const bytes* piece = nullptr;
        uint64_t piece_start = 0;
        bytes index_head;
        if (at < l.head.size()) {
            piece = &l.head;
        } else if (at < l.index_start) {
            const size_t r = index_of(l.record_starts, at);
            if (l.cached_record != r || l.cached_is_index) {
                l.cached = l.record_bytes(r);
                l.cached_record = r;
                l.cached_is_index = false;
            }
            piece = &l.cached;
            piece_start = l.record_starts[r];
        } else if (at < l.index_start + 8) {
            put_fourcc(index_head, "idx1");
            put_u32(index_head, uint32_t(16 * l.entry_starts.back()));
            piece = &index_head;
            piece_start = l.index_start;
        } else {
            const uint64_t entry = (at - l.index_start - 8) / 16;
            const size_t r = index_of(l.entry_starts, entry);
            if (l.cached_record != r || !l.cached_is_index) {
                l.cached = l.index_entries(r);
                l.cached_record = r;
                l.cached_is_index = true;
            }
            piece = &l.cached;
            piece_start = l.index_start + 8 + 16 * l.entry_starts[r];
        }
        const uint64_t into = at - piece_start;
        // A piece made shorter than the layout planned it: the copy ends there, as a file
        // cut short does, rather than reading on past it.
        if (into >= piece->size())
            throw std::runtime_error("the copy came out shorter than planned at offset " +
                                     std::to_string(at));
        const size_t take = std::min(count - done, piece->size() - into);
        std::copy_n(piece->begin() + long(into), take, to + done);
        done += take;
        at += take;
    }
    return done;
}

}  // namespace make_movie
