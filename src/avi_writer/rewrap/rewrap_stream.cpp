#include "avi_writer/rewrap/rewrap_stream.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "avi_writer/movie.h"
#include "avi_writer/movie_statistics.h"
#include "avi_writer/sound.h"
#include "copy_plan.h"
#include "input_movie.h"

namespace avi_writer {

using namespace rewrap_detail;

namespace {

uint64_t even(uint64_t size) { return size + (size & 1); }
uint64_t chunk_bytes(uint64_t body) { return 8 + even(body); }

// Every this many records (and input sound chunks) the walk's state is kept, so that a
// read anywhere in the copy walks at most this many from the nearest.
constexpr uint64_t checkpoint_interval = 4096;
constexpr size_t most_sound_points = 65536;

// The index of the last of `points` whose key is not above `at`; the first's key is 0.
template <class Point, class Key>
size_t last_at_or_before(const std::vector<Point>& points, uint64_t at, Key key)
{
    const auto after = std::upper_bound(points.begin(), points.end(), at,
                                        [&key](uint64_t a, const Point& p) { return a < key(p); });
    return size_t(after - points.begin()) - 1;
}

// A part of a record, its bytes [from, from + count) copied into `to` as they fall in it.
struct part_writer {
    uint64_t from;
    size_t count;
    uint8_t* to;
    uint64_t at = 0;

    template <class Fill>
    void part(uint64_t size, Fill fill)
    {
        const uint64_t low = std::max(at, from), high = std::min(at + size, from + count);
        if (low < high)
            fill(low - at, size_t(high - low), to + (low - from));
        at += size;
    }
    void head(fourcc id, uint32_t size)
    {
        bytes h;
        put_fourcc(h, id);
        put_u32(h, size);
        part(h.size(),
             [&h](uint64_t o, size_t n, uint8_t* d) { std::copy_n(h.begin() + long(o), n, d); });
    }
    // A chunk: its header, its body from `fill`, a zero pad byte after an odd size.
    template <class Fill>
    void chunk(fourcc id, uint64_t size, Fill fill)
    {
        head(id, uint32_t(size));
        part(size, fill);
        part(size & 1, [](uint64_t, size_t n, uint8_t* d) { std::fill(d, d + n, uint8_t(0)); });
    }
};

}  // namespace

struct rewrap_stream::layout {
    input_window file;
    input_layout input;
    copy_plan plan;
    std::vector<std::string> notes;

    uint64_t frames = 0;
    sound_cut cut;
    uint64_t sound_chunks = 0;
    uint64_t lead = 0;
    uint64_t records = 0;

    // A record of the copy and where it lies; `frame` is its frame, `walk` the video
    // stream's walk just past it.
    struct record_place {
        uint64_t record = 0;
        uint64_t start = 0;    // from the first record
        uint64_t entries = 0;  // idx1 entries before it
        frame_walk walk;
        std::optional<input_frame_place> frame;
    };
    std::vector<record_place> record_points;  // frames not loaded
    std::optional<record_place> data_cursor, index_cursor;

    // The input's sound: a chunk and where it starts in the input's sound, the walk past it.
    struct sound_place {
        uint64_t start = 0;
        sound_walk walk;
        std::optional<data_place> chunk;
    };
    std::vector<sound_place> sound_points;  // chunks not loaded
    std::optional<sound_place> sound_cursor;

    // The file: the head (RIFF header, header list, movi list header) held whole, then the
    // records, then idx1's header and its entries.
    bytes head;
    uint64_t index_start = 0;  // idx1's header
    uint64_t file_size = 0;
    uint64_t entries = 0;
    std::optional<uint64_t> cached_entries_record;
    bytes cached_entries;

    layout(uint64_t size, read_at read) : file(size, read), input(read_input_layout(size, read)) {}

    bool has_sound(uint64_t record) const { return plan.sound && record < sound_chunks; }
    std::optional<uint64_t> frame_of(uint64_t record) const
    {
        const uint64_t first = plan.sound ? lead : 0;
        if (record < first || record - first >= frames)
            return std::nullopt;
        return record - first;
    }

    void load(record_place& r)
    {
        r.frame.reset();
        if (frame_of(r.record)) {
            r.frame = r.walk.next(file, nullptr);
            if (!r.frame)
                throw std::runtime_error("the movie's frame " +
                                         std::to_string(*frame_of(r.record)) + " is gone");
        }
    }
    // The sizes of a record's data chunks, in file order: sound, palette changes, picture.
    template <class Each>
    void each_chunk(const record_place& r, Each each) const
    {
        if (has_sound(r.record))
            each(data_id(1, "wb"), uint64_t(cut.size(r.record)), avi_index_key_frame);
        if (r.frame) {
            for (const data_place& change : r.frame->palette_changes)
                each(data_id(0, "pc"), change.size, avi_index_no_time);
            each(data_id(0, plan.type), copy_frame_size(plan, r.frame->data.size),
                 avi_index_key_frame);
        }
    }
    uint64_t record_size(const record_place& r) const
    {
        uint64_t size = 12;
        each_chunk(r, [&size](fourcc, uint64_t body, uint32_t) { size += chunk_bytes(body); });
        return size;
    }
    uint64_t entry_count(const record_place& r) const
    {
        uint64_t count = 1;
        each_chunk(r, [&count](fourcc, uint64_t, uint32_t) { ++count; });
        return count;
    }
    void advance(record_place& r)
    {
        r.start += record_size(r);
        r.entries += entry_count(r);
        ++r.record;
        load(r);
    }
    // The cursor moved to the record that holds `at`, counted in bytes from the first
    // record or in idx1 entries.
    record_place& seek(std::optional<record_place>& cursor, uint64_t at, bool by_entries)
    {
        auto key = [by_entries](const record_place& r) { return by_entries ? r.entries : r.start; };
        auto span = [this, by_entries](const record_place& r) {
            return by_entries ? entry_count(r) : record_size(r);
        };
        const record_place& point = record_points[last_at_or_before(record_points, at, key)];
        if (!cursor || key(*cursor) > at || point.record > cursor->record) {
            cursor = point;
            load(*cursor);
        }
        while (at >= key(*cursor) + span(*cursor)) {
            if (cursor->record + 1 >= records)
                throw std::runtime_error("the copy's records end before offset " +
                                         std::to_string(at));
            advance(*cursor);
        }
        return *cursor;
    }

    // Bytes [at, at + count) of the input's sound, its chunks end to end.
    void input_sound(uint64_t at, size_t count, uint8_t* to)
    {
        while (count > 0) {
            const sound_place& point = sound_points[last_at_or_before(
                sound_points, at, [](const sound_place& p) { return p.start; })];
            std::optional<sound_place>& c = sound_cursor;
            if (!c || c->start > at || point.start > c->start) {
                c = point;
                c->chunk = c->walk.next(file);
            }
            while (c->chunk && at >= c->start + c->chunk->size) {
                c->start += c->chunk->size;
                c->chunk = c->walk.next(file);
            }
            if (!c->chunk)
                throw std::runtime_error("the movie's sound ends before byte " +
                                         std::to_string(at));
            const uint64_t into = at - c->start;
            const size_t take = size_t(std::min<uint64_t>(count, c->chunk->size - into));
            file.read(c->chunk->offset + into, to, take);
            at += take;
            to += take;
            count -= take;
        }
    }

    // Bytes [from, from + count) of the record `r`.
    void record_bytes(const record_place& r, uint64_t from, size_t count, uint8_t* to)
    {
        part_writer out{from, count, to};
        out.head(fourcc("LIST"), uint32_t(record_size(r) - 8));
        const fourcc type("rec ");
        out.part(4, [&type](uint64_t o, size_t n, uint8_t* d) {
            std::copy_n(type.code.begin() + long(o), n, d);
        });
        if (has_sound(r.record))
            out.chunk(
                data_id(1, "wb"), cut.size(r.record), [this, &r](uint64_t o, size_t n, uint8_t* d) {
                    copy_samples(
                        plan, size_t(cut.start(r.record) + o), n, d,
                        [this](size_t at, size_t c, uint8_t* into) { input_sound(at, c, into); });
                });
        if (!r.frame)
            return;
        for (const data_place& change : r.frame->palette_changes)
            out.chunk(data_id(0, "pc"), change.size,
                      [this, &change](uint64_t o, size_t n, uint8_t* d) {
                          file.read(change.offset + o, d, n);
                      });
        const data_place picture = r.frame->data;
        out.chunk(data_id(0, plan.type), copy_frame_size(plan, picture.size),
                  [this, &picture](uint64_t o, size_t n, uint8_t* d) {
                      copy_frame_piece(plan, picture.size, o, n, d,
                                       [this, &picture](uint64_t at, size_t c, uint8_t* into) {
                                           file.read(picture.offset + at, into, c);
                                       });
                  });
    }

    // The idx1 entries of one record: the list's, then each chunk's. Offsets count from the
    // "movi" list type and name a chunk's header; lengths are size fields.
    bytes index_entries(const record_place& r) const
    {
        bytes out;
        uint64_t offset = r.start + 4;
        put_fourcc(out, "rec ");
        put_u32(out, avi_index_list);
        put_u32(out, uint32_t(offset));
        put_u32(out, uint32_t(record_size(r) - 8));
        offset += 12;
        each_chunk(r, [&](fourcc id, uint64_t size, uint32_t flags) {
            put_fourcc(out, id);
            put_u32(out, flags);
            put_u32(out, uint32_t(offset));
            put_u32(out, uint32_t(size));
            offset += chunk_bytes(size);
        });
        return out;
    }

    void build(const rewrap_options& options);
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
    const auto keep_pels = m.streams[0].edit_bitmap_header;
    const bool compressed = plan.format.compression != bi_rgb;
    m.streams[0].edit_bitmap_header = [=](bitmap_info_header& h) {
        if (compressed)
            h.size_image = largest_video;
        keep_pels(h);
    };
    data_counts counts;
    counts.frames = uint32_t(frames);
    counts.largest_video = largest_video;
    counts.largest_sound = largest_sound;
    counts.largest_chunk = largest_chunk;
    counts.largest_record = largest_record;
    if (plan.sound) {
        m.streams.push_back(audio_stream(copy_audio_format(plan)));
        counts.sound_blocks = plan.sound->bytes / plan.sound->channels;
    }
    return avi_writer::header_list(std::move(m), counts);
}

void rewrap_stream::layout::build(const rewrap_options& options)
{
    // The first walk counts the frames and the sound, and notes what it had to cut.
    note_list walk_notes;
    // Past what a copy can hold, the walk stops: an input may be far larger than 4 GiB.
    const std::invalid_argument too_large(
        "the copy would be larger than a RIFF file holds (4 GiB)");
    frame_walk counting(input);
    while (counting.next(file, &walk_notes))
        if (++frames > max_copy_records)
            throw too_large;
    uint64_t sample_bytes = 0, sample_chunks = 0, interval = checkpoint_interval;
    sound_walk sound(input);
    for (;;) {
        // A place is kept only where the sound has moved on, so that runs of empty chunks
        // cost no memory; past most_sound_points, every other one goes and they are kept
        // half as often, for an input of billions of tiny chunks.
        if (sample_chunks % interval == 0 &&
            (sound_points.empty() || sample_bytes > sound_points.back().start)) {
            sound_points.push_back({sample_bytes, sound, std::nullopt});
            if (sound_points.size() > most_sound_points) {
                for (size_t i = 1; 2 * i < sound_points.size(); ++i)
                    sound_points[i] = sound_points[2 * i];
                sound_points.erase(sound_points.begin() + long((sound_points.size() + 1) / 2),
                                   sound_points.end());
                interval *= 2;
            }
        }
        const std::optional<data_place> chunk = sound.next(file);
        if (!chunk)
            break;
        sample_bytes += chunk->size;
        ++sample_chunks;
        // 16-bit sound is halved; more than twice a RIFF file's bytes cannot fit.
        if (sample_bytes > 2 * riff_too_large)
            throw too_large;
    }
    plan = plan_copy(input.headers, size_t(frames), size_t(sample_bytes), options);
    notes = input.headers.notes;
    for (std::string& note : walk_notes.lines())
        notes.push_back(std::move(note));
    notes.insert(notes.end(), plan.format_notes.begin(), plan.format_notes.end());

    records = frames;
    if (plan.sound) {
        cut = sound_cut_of(plan);
        sound_chunks = cut.count();
        lead = std::min<uint64_t>(plan.initial_frames, sound_chunks);
        records = std::max(lead + frames, sound_chunks);
    }

    // The second walk sizes every record.
    uint32_t largest_video = 0, largest_sound = 0, largest_chunk = 0;
    uint64_t largest_record = 0;
    bool resized_any = false;
    record_place r{0, 0, 0, frame_walk(input), std::nullopt};
    for (; r.record < records; ++r.record) {
        if (r.record % checkpoint_interval == 0)
            record_points.push_back({r.record, r.start, r.entries, r.walk, std::nullopt});
        load(r);
        if (r.frame)
            resized_any =
                resized_any || copy_frame_size(plan, r.frame->data.size) != r.frame->data.size;
        each_chunk(r, [&](fourcc id, uint64_t size, uint32_t) {
            largest_chunk = std::max(largest_chunk, uint32_t(size));
            if (id == data_id(1, "wb"))
                largest_sound = std::max(largest_sound, uint32_t(size));
            else if (id != data_id(0, "pc"))
                largest_video = std::max(largest_video, uint32_t(size));
        });
        const uint64_t size = record_size(r);
        largest_record = std::max(largest_record, size - 12);
        r.start += size;
        r.entries += entry_count(r);
    }
    if (resized_any)
        notes.push_back("frames that were not whole pictures cut or filled to size");
    notes.insert(notes.end(), plan.sound_notes.begin(), plan.sound_notes.end());
    entries = r.entries;

    const bytes hdrl = header_list(largest_video, largest_sound, largest_chunk, largest_record);
    const uint64_t movi_bytes = r.start;
    const uint64_t index_bytes = 16 * entries;
    const uint64_t riff_body = 4 + hdrl.size() + (12 + movi_bytes) + (8 + index_bytes);
    if (riff_body >= riff_too_large)
        throw too_large;
    put_fourcc(head, "RIFF");
    put_u32(head, uint32_t(riff_body));
    put_fourcc(head, "AVI ");
    put_bytes(head, hdrl);
    put_fourcc(head, "LIST");
    put_u32(head, uint32_t(4 + movi_bytes));
    put_fourcc(head, "movi");
    index_start = head.size() + movi_bytes;
    file_size = index_start + 8 + index_bytes;
}

rewrap_stream::rewrap_stream(uint64_t input_size, read_at read, const rewrap_options& options)
    : layout_(std::make_unique<layout>(input_size, std::move(read)))
{
    layout_->build(options);
}

rewrap_stream::~rewrap_stream() = default;

uint64_t rewrap_stream::size() const { return layout_->file_size; }

const std::vector<std::string>& rewrap_stream::notes() const { return layout_->notes; }

rewrap_summary rewrap_stream::summary() const
{
    const layout& l = *layout_;
    if (!l.plan.sound)
        return {uint32_t(l.frames), 0, 0};
    return {uint32_t(l.frames), l.plan.sound->bytes, l.plan.initial_frames};
}

size_t rewrap_stream::read(uint64_t at, uint8_t* to, size_t count)
{
    layout& l = *layout_;
    size_t done = 0;
    while (done < count && at < l.file_size) {
        const size_t wanted = count - done;
        size_t take = 0;
        if (at < l.head.size()) {
            take = size_t(std::min<uint64_t>(wanted, l.head.size() - at));
            std::copy_n(l.head.begin() + long(at), take, to + done);
        } else if (at < l.index_start) {
            const uint64_t in_movi = at - l.head.size();
            const layout::record_place& r = l.seek(l.data_cursor, in_movi, false);
            const uint64_t into = in_movi - r.start;
            take = size_t(std::min<uint64_t>(wanted, l.record_size(r) - into));
            l.record_bytes(r, into, take, to + done);
        } else if (at < l.index_start + 8) {
            bytes index_head;
            put_fourcc(index_head, "idx1");
            put_u32(index_head, uint32_t(16 * l.entries));
            const uint64_t into = at - l.index_start;
            take = size_t(std::min<uint64_t>(wanted, 8 - into));
            std::copy_n(index_head.begin() + long(into), take, to + done);
        } else {
            const uint64_t entry = (at - l.index_start - 8) / 16;
            const layout::record_place& r = l.seek(l.index_cursor, entry, true);
            if (l.cached_entries_record != r.record) {
                l.cached_entries = l.index_entries(r);
                l.cached_entries_record = r.record;
            }
            const uint64_t into = at - (l.index_start + 8 + 16 * r.entries);
            take = size_t(std::min<uint64_t>(wanted, l.cached_entries.size() - into));
            std::copy_n(l.cached_entries.begin() + long(into), take, to + done);
        }
        if (take == 0)
            throw std::runtime_error("the copy came out shorter than planned at offset " +
                                     std::to_string(at));
        done += take;
        at += take;
    }
    return done;
}

}  // namespace avi_writer
