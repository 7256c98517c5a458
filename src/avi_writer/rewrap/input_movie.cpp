/*
 * Reads an AVI movie's headers and finds where its frames and sound lie, through a callback that
 * fetches bytes by offset. read_input_layout comes first: it picks one video and at most one sound
 * stream and lists the 'movi' ranges. frame_walk and sound_walk then step through those ranges,
 * each keeping its own stream's chunks. read_input_places gathers their results as offsets and
 * sizes, and read_input_movie copies the bytes themselves out of a file held in memory. Things
 * left out are mostly recorded as notes, while a movie that cannot be used throws
 * std::invalid_argument.
 */
#include "input_movie.h"

#include <algorithm>
#include <stdexcept>

#include "avi_writer/movie_statistics.h"
#include "riff_reader.h"

namespace avi_writer::rewrap_detail {

namespace {

// As many entries as an 8-bit index can reach.
constexpr size_t max_palette_entries = 256;

// A header body, cut to or zero-extended to the record's size, so short headers of old
// writers read as far as they go.
bytes bytes_at(const read_at& data, uint64_t offset, uint64_t size)
{
    bytes body(static_cast<size_t>(size));
    if (size && !data(offset, body.data(), size_t(size)))
        throw std::invalid_argument("the file cannot be read at offset " + std::to_string(offset));
    return body;
}

// A header's fields and a palette lie in its first bytes, whatever size it claims.
constexpr uint64_t header_bytes_read = 2048;
// 'strd' and 'strn' chunks larger than this are left out rather than carried over.
constexpr uint64_t max_extra_chunk = 65536;

// Returns at least `size` bytes, so the parsers can read their fixed fields without checking
// lengths: a 16-byte body asked for as 40 gains 24 zeros. A longer body is kept up to
// header_bytes_read, as a palette or format extension may follow the fixed fields.
bytes body_of(const read_at& data, const read_node& n, size_t size)
{
    bytes body = bytes_at(data, n.body_offset,
                          std::min(n.body_size, std::max<uint64_t>(size, header_bytes_read)));
    const size_t wanted = std::max(size, body.size());
    return resized(std::move(body), wanted);
}

main_header parse_main_header(const bytes& b)
{
    main_header h;
    // The order is the file's layout, entry i being read from byte 4 * i: width, the ninth, comes
    // from byte 32. Reordering the list would misread the header.
    uint32_t* fields[] = {&h.micro_sec_per_frame,
                          &h.max_bytes_per_sec,
                          &h.padding_granularity,
                          &h.flags,
                          &h.total_frames,
                          &h.initial_frames,
                          &h.streams,
                          &h.suggested_buffer_size,
                          &h.width,
                          &h.height};
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = get_u32(b, 4 * i);
    return h;
}

stream_header parse_stream_header(const bytes& b)
{
    stream_header h;
    h.type = get_fourcc(b, 0);
    h.handler = get_fourcc(b, 4);
    h.flags = get_u32(b, 8);
    h.priority = get_u16(b, 12);
    h.language = get_u16(b, 14);
    // Eight 32-bit fields fill bytes 16 to 47, after the two 16-bit ones above; the frame
    // rectangle follows as four signed 16-bit numbers from byte 48.
    uint32_t* fields[] = {&h.initial_frames,        &h.scale,   &h.rate,       &h.start, &h.length,
                          &h.suggested_buffer_size, &h.quality, &h.sample_size};
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = get_u32(b, 16 + 4 * i);
    for (size_t i = 0; i < 4; ++i)
        h.frame[i] = int16_t(get_u16(b, 48 + 2 * i));
    return h;
}

bitmap_info_header parse_bitmap_header(const bytes& b)
{
    bitmap_info_header h;
    h.size = get_u32(b, 0);
    h.width = int32_t(get_u32(b, 4));
    // Signed, since a negative height marks a picture stored top row first.
    h.height = int32_t(get_u32(b, 8));
    h.planes = get_u16(b, 12);
    h.bit_count = get_u16(b, 14);
    h.compression = get_u32(b, 16);
    h.size_image = get_u32(b, 20);
    h.x_pels_per_meter = int32_t(get_u32(b, 24));
    h.y_pels_per_meter = int32_t(get_u32(b, 28));
    h.clr_used = get_u32(b, 32);
    h.clr_important = get_u32(b, 36);
    return h;
}

struct stream_entry {
    unsigned number;
    const read_node* strl;
};

void read_video_format(const read_at& data, const read_node& strf, input_video& video,
                       std::vector<std::string>& notes)
{
    const bytes body = body_of(data, strf, bitmap_info_header_size);
    video.format = parse_bitmap_header(body);
    // The colour table follows the bitmap header, whatever its biSize says; as many entries
    // as biClrUsed (or the depth, when 0) asks for and the chunk holds.
    const size_t held =
        (strf.body_size > bitmap_info_header_size ? strf.body_size - bitmap_info_header_size : 0) /
        4;
    size_t wanted = video.format.clr_used;
    if (wanted == 0 && video.format.bit_count >= 1 && video.format.bit_count <= 8)
        wanted = size_t(1) << video.format.bit_count;
    // An 8-bit format with biClrUsed 0 wants 256 entries; if only 64 bytes follow the header, 16
    // are held, 16 are read, and the note says 16 of 256. With at most 256 entries the table also
    // ends within the bytes body_of reads.
    size_t entries = std::min({wanted, held, max_palette_entries});
    if (wanted > held && video.format.bit_count <= 8)
        notes.push_back("the video format lists " + std::to_string(entries) + " of " +
                        std::to_string(wanted) + " palette entries");
    for (size_t i = 0; i < entries; ++i) {
        const size_t at = bitmap_info_header_size + 4 * i;
        // The file stores blue, green, red and an unused byte; rgb takes red first.
        video.colours.push_back({body[at + 2], body[at + 1], body[at]});
    }
}

void read_audio_format(const read_at& data, const read_node& strf, input_audio& audio)
{
    const bytes body = body_of(data, strf, pcm_wave_format_size);
    audio.format_tag = get_u16(body, 0);
    audio.channels = get_u16(body, 2);
    audio.samples_per_sec = get_u32(body, 4);
    audio.bits_per_sample = get_u16(body, 14);
    // The extensible tag only says that the real one opens the subformat field. The chunk's own
    // size is tested because a short body has no such field, and the extensible tag then stays.
    if (audio.format_tag == wave_format_extensible &&
        strf.body_size >= extensible_subformat_offset + 2)
        audio.format_tag = get_u16(body, extensible_subformat_offset);
}

}  // namespace

// Finds the places first, by the same steps as for a file read in pieces, then copies each one
// out.
input_movie read_input_movie(const bytes& data)
{
    input_places places =
        read_input_places(data.size(), [&data](uint64_t offset, uint8_t* to, size_t count) {
            // Checks no bounds itself: requests have to stay within the size passed alongside.
            std::copy_n(data.begin() + long(offset), count, to);
            return true;
        });
    auto body = [&data](const data_place& p) {
        return bytes(data.begin() + long(p.offset), data.begin() + long(p.offset + p.size));
    };
    input_movie movie = std::move(places.headers);
    for (const input_frame_place& f : places.frames) {
        input_frame frame{body(f.data), {}};
        for (const data_place& change : f.palette_changes)
            frame.palette_changes.push_back(body(change));
        movie.video.frames.push_back(std::move(frame));
    }
    // The list of samples is empty without a sound stream, so movie.audio is dereferenced only
    // when it is set.
    for (const data_place& p : places.samples)
        movie.audio->samples.insert(movie.audio->samples.end(), data.begin() + long(p.offset),
                                    data.begin() + long(p.offset + p.size));
    return movie;
}

// Goes through the 'movi' ranges twice, once for the video and once for the sound, so each list
// comes out in file order.
input_places read_input_places(uint64_t size, const read_at& read)
{
    const input_layout layout = read_input_layout(size, read);
    input_window file(size, read);
    input_places places;
    note_list notes;
    frame_walk frames(layout);
    while (std::optional<input_frame_place> frame = frames.next(file, &notes))
        places.frames.push_back(std::move(*frame));
    sound_walk sound(layout);
    while (std::optional<data_place> chunk = sound.next(file))
        places.samples.push_back(*chunk);
    // The layout's own notes come along with the headers, and those of the frame walk are added
    // after them.
    places.headers = layout.headers;
    for (std::string& note : notes.lines())
        places.headers.notes.push_back(std::move(note));
    return places;
}

std::optional<input_frame_place> frame_walk::next(input_window& file, note_list* notes)
{
    // Gathers the palette changes met on the way to the next picture chunk, so they are returned
    // with the frame they come before.
    input_frame_place frame;
    while (std::optional<data_chunk_place> c = walk_.next(file, notes)) {
        if (stream_of(c->id) != layout_->video_number)
            continue;  // sound, JUNK, the OpenDML 'ix##' index chunks
        if (!is_palette_change(c->id)) {
            frame.data = {c->offset, c->size};
            return frame;
        }
        // Tested before adding, so exactly max_palette_changes are still accepted. The limit keeps
        // a long run of such chunks from growing the list without end.
        if (frame.palette_changes.size() == max_palette_changes)
            throw std::invalid_argument("more than " + std::to_string(max_palette_changes) +
                                        " palette changes before one frame");
        frame.palette_changes.push_back({c->offset, c->size});
    }
    // The chunks ran out with changes still waiting for a frame, so they belong to none.
    if (notes && !frame.palette_changes.empty())
        notes->add("palette changes after the last frame left out");
    return std::nullopt;
}

std::optional<data_place> sound_walk::next(input_window& file)
{
    if (!layout_->audio_number)
        return std::nullopt;
    // No notes are taken here: the frame walk covers the same chunks and would have reported the
    // same things.
    while (std::optional<data_chunk_place> c = walk_.next(file, nullptr))
        if (stream_of(c->id) == layout_->audio_number)
            return data_place{c->offset, c->size};
    return std::nullopt;
}

// Reads headers only, no frame or sound data. The first top-level chunk has to be the RIFF 'AVI '
// one, as the stream headers are taken from it alone; later RIFF chunks add nothing but 'movi'
// lists.
input_layout read_input_layout(uint64_t size, const read_at& data)
{
    read_file file = read_riff(size, data);
    input_layout layout;
    input_movie& movie = layout.headers;
    movie.notes = file.notes;
    if (file.top.empty() || file.top[0].id != fourcc("RIFF") || !file.top[0].is_list ||
        file.top[0].list_type != fourcc("AVI "))
        throw std::invalid_argument("not an AVI file (no RIFF 'AVI ' header)");
    const read_node& riff = file.top[0];
    const read_node* hdrl = riff.child("hdrl");
    const read_node* avih = hdrl ? hdrl->child("avih") : nullptr;
    if (!avih)
        throw std::invalid_argument("no 'hdrl' list with an 'avih' movie header");
    movie.avih = parse_main_header(body_of(data, *avih, main_header_size));

    std::optional<unsigned> video_number, audio_number;
    unsigned number = 0;
    for (const read_node& c : hdrl->children) {
        if (!c.is_list || c.list_type != fourcc("strl"))
            continue;
        // Counted even for a stream that is then left out, because data chunks name their stream
        // by its position in the header list. If stream 0 lacks its strf, the video after it is
        // still number 1, and its chunks are '01dc'.
        const unsigned this_number = number++;
        const read_node* strh = c.child("strh");
        const read_node* strf = c.child("strf");
        if (!strh || !strf) {
            movie.notes.push_back("stream " + std::to_string(this_number) +
                                  " has no strh or strf: left out");
            continue;
        }
        stream_header header = parse_stream_header(body_of(data, *strh, stream_header_size));
        // The first video stream wins; a second one falls through to the last branch and is noted
        // there.
        if (header.type == fourcc("vids") && !video_number) {
            video_number = this_number;
            movie.video.header = header;
            read_video_format(data, *strf, movie.video, movie.notes);
            for (const char* kept : {"strd", "strn"})
                if (const read_node* extra = c.child(fourcc::from_text(kept))) {
                    // These chunks are carried over whole, so the size is checked before anything
                    // is read; bytes_at allocates all it is asked for.
                    if (extra->body_size > max_extra_chunk)
                        movie.notes.push_back(std::string("the video stream's '") + kept +
                                              "' chunk of " + std::to_string(extra->body_size) +
                                              " bytes left out");
                    else
                        movie.video.extra_chunks.push_back(
                            chunk(extra->id, bytes_at(data, extra->body_offset, extra->body_size)));
                }
        } else if (header.type == fourcc("auds") && !audio_number) {
            audio_number = this_number;
            input_audio audio;
            audio.header = header;
            read_audio_format(data, *strf, audio);
            movie.audio = std::move(audio);
        } else {
            movie.notes.push_back("stream " + std::to_string(this_number) + " ('" +
                                  header.type.text() +
                                  "') left out: one video and one sound stream are kept");
        }
    }
    // Sound is optional, but without video there is nothing to copy.
    if (!video_number)
        throw std::invalid_argument("no video stream");
    for (const char* dropped : {"INFO", "odml"})
        if (riff.child(fourcc::from_text(dropped)) || hdrl->child(fourcc::from_text(dropped)))
            movie.notes.push_back(std::string("the '") + dropped + "' list left out");

    size_t passed_over = 0;
    for (const read_node& top : file.top) {
        if (!top.is_list || top.id != fourcc("RIFF")) {
            // Only the first stray chunk is named and the others are counted, so a file with much
            // trailing data does not flood the notes: three strays give one name and "2 more".
            if (passed_over++ == 0)
                movie.notes.push_back("a top-level " + quoted(top.id) + " chunk passed over");
            continue;
        }
        if (top.list_type != fourcc("AVI ") && top.list_type != fourcc("AVIX"))
            continue;
        // A range starts after the 4-byte list type and ends just past the body: a body at 1000 of
        // 500 bytes gives 1004 to 1500. Ranges are kept in file order, which becomes the order of
        // the frames.
        for (const read_node& c : top.children)
            if (c.is_list && c.list_type == fourcc("movi"))
                layout.movi_lists.push_back({c.body_offset + 4, c.body_offset + c.body_size});
    }
    if (passed_over > 1)
        movie.notes.push_back(std::to_string(passed_over - 1) +
                              " more top-level chunks passed over");
    if (layout.movi_lists.empty())
        throw std::invalid_argument("no 'movi' list");
    layout.video_number = *video_number;
    layout.audio_number = audio_number;
    return layout;
}

}  // namespace avi_writer::rewrap_detail
