#include "avi_writer/movie_writer.h"

#include <algorithm>
#include <stdexcept>

namespace avi_writer {

namespace {

node shaped(fourcc id, bytes body, const chunk_shape& shape)
{
    if (shape.body_size)
        body = resized(std::move(body), *shape.body_size);
    node n = chunk(id, std::move(body));
    n.declared_size = shape.declared_size;
    n.pad = shape.pad;
    return n;
}

void insert_extras(std::vector<node>& into, const movie& m, place where)
{
    for (const insertion& extra : m.extras)
        if (extra.where == where)
            into.push_back(extra.what);
}

node header_list(const movie& m, const movie_counts& counts)
{
    std::vector<node> children;
    children.push_back(shaped("avih", encode(movie_header(m, counts)), m.avih_shape));
    insert_extras(children, m, place::hdrl_after_avih);
    for (size_t i = 0; i < m.streams.size(); ++i) {
        const stream& s = m.streams[i];
        std::vector<node> strl;
        strl.push_back(shaped("strh", encode(movie_stream_header(m, counts, i)), s.strh_shape));
        strl.push_back(shaped("strf", movie_stream_format(m, counts, i), s.strf_shape));
        strl.insert(strl.end(), s.extra_chunks.begin(), s.extra_chunks.end());
        children.push_back(list("strl", std::move(strl)));
    }
    insert_extras(children, m, place::hdrl_end);
    return list("hdrl", std::move(children));
}

uint32_t index_flags(const node& data, bool key_frame)
{
    if (is_palette_change(data.id))
        return avi_index_no_time;
    bool sound = data.id.code[2] == 'w' && data.id.code[3] == 'b';
    return sound || key_frame ? avi_index_key_frame : 0;
}

void put_index_entry(bytes& index, const node& n, uint32_t flags, uint64_t offset)
{
    put_fourcc(index, n.what == node::kind::list ? n.list_type : n.id);
    put_u32(index, flags);
    put_u32(index, uint32_t(offset));
    put_u32(index, n.size_field());
}

bytes u32_bytes(uint32_t v)
{
    bytes out;
    put_u32(out, v);
    return out;
}

}  // namespace

void memory_output::append(const uint8_t* from, size_t size)
{
    data.insert(data.end(), from, from + size);
}

void memory_output::overwrite(uint64_t at, const bytes& with)
{
    std::copy(with.begin(), with.end(), data.begin() + long(at));
}

movie_writer::movie_writer(const movie& m, movie_output& out) : movie_(m), out_(out)
{
    // The sizes of 'RIFF' and 'movi' and the header list are written again by finish().
    bytes head;
    put_fourcc(head, m.riff_id);
    put_u32(head, 0);
    put_fourcc(head, m.form);
    put(raw(std::move(head)));
    put_extras(place::before_hdrl);
    const node hdrl = header_list(m, counts_);
    hdrl_at_ = written_;
    hdrl_size_ = hdrl.encoded_size();
    put(hdrl);
    put_extras(place::after_hdrl);
    put_extras(place::before_movi);
    movi_at_ = written_;
    put(list("movi", {}));
    for (const insertion& extra : m.extras)
        if (extra.where == place::movi_start) {
            put(extra.what);
            movi_body_ += extra.what.encoded_size();
        }
}

void movie_writer::put(const node& n)
{
    n.write_to([this](const uint8_t* data, size_t size) {
        out_.append(data, size);
        written_ += size;
    });
}

void movie_writer::put_extras(place where)
{
    for (const insertion& extra : movie_.extras)
        if (extra.where == where)
            put(extra.what);
}

void movie_writer::add(record r)
{
    counts_.add(r);
    if (movie_.layout == data_layout::rec_lists) {
        const node rec = list("rec ", std::move(r.chunks));
        put_index_entry(index_, rec, avi_index_list, movi_body_);
        uint64_t inner = movi_body_ + 12;
        for (const node& c : rec.children) {
            if (c.what == node::kind::chunk)
                put_index_entry(index_, c, index_flags(c, r.key_frame), inner);
            inner += c.encoded_size();
        }
        movi_body_ += rec.encoded_size();
        put(rec);
        return;
    }
    for (const node& c : r.chunks) {
        if (c.what == node::kind::chunk)
            put_index_entry(index_, c, index_flags(c, r.key_frame), movi_body_);
        movi_body_ += c.encoded_size();
        put(c);
    }
}

void movie_writer::finish()
{
    for (const insertion& extra : movie_.extras)
        if (extra.where == place::movi_end) {
            put(extra.what);
            movi_body_ += extra.what.encoded_size();
        }
    const uint32_t movi_size = checked_size(movi_body_);
    if (movi_body_ % 2)
        put(raw({0}));
    put_extras(place::after_movi);
    if (movie_.write_index) {
        bytes index = std::move(index_);
        put(chunk("idx1", std::move(index)));
    }
    put_extras(place::end);

    const uint32_t riff_size = movie_.riff_size ? *movie_.riff_size : checked_size(written_ - 8);
    out_.overwrite(4, u32_bytes(riff_size));
    out_.overwrite(movi_at_ + 4, u32_bytes(movi_size));
    const node hdrl = header_list(movie_, counts_);
    if (hdrl.encoded_size() != hdrl_size_)
        throw std::logic_error("the header list changed its size once the records were counted");
    out_.overwrite(hdrl_at_, to_bytes(hdrl));
}

bytes to_bytes(const movie& m)
{
    memory_output out;
    movie_writer writer(m, out);
    for (const record& r : m.records)
        writer.add(r);
    writer.finish();
    return std::move(out.data);
}

bytes header_list(movie m, const data_counts& counts)
{
    const auto even = [](uint64_t size) { return uint32_t(size + (size & 1)); };
    m.streams.at(0).edit_strh = [=](stream_header& h) {
        h.length = counts.frames;
        h.suggested_buffer_size = even(counts.largest_video);
    };
    if (m.streams.size() > 1)
        m.streams[1].edit_strh = [=](stream_header& h) {
            h.length = uint32_t(counts.sound_blocks);
            h.suggested_buffer_size = even(counts.largest_sound);
        };
    const uint32_t period = m.micro_sec_per_frame;
    m.edit_avih = [=](main_header& h) {
        h.total_frames = counts.frames;
        h.suggested_buffer_size = even(counts.largest_chunk);
        if (period)
            h.max_bytes_per_sec = uint32_t(counts.largest_record * 1000000 / period);
    };
    return to_bytes(header_list(m, counts_of(m)));
}

}  // namespace avi_writer
