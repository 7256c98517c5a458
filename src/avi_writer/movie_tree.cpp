#include "avi_writer/movie.h"
#include "avi_writer/movie_statistics.h"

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

node header_list(const movie& m)
{
    std::vector<node> children;
    children.push_back(shaped("avih", encode(movie_header(m)), m.avih_shape));
    insert_extras(children, m, place::hdrl_after_avih);
    for (size_t i = 0; i < m.streams.size(); ++i) {
        const stream& s = m.streams[i];
        std::vector<node> strl;
        strl.push_back(shaped("strh", encode(movie_stream_header(m, i)), s.strh_shape));
        strl.push_back(shaped("strf", movie_stream_format(m, i), s.strf_shape));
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

void put_index_entry(bytes& index, const node& n, uint32_t flags, size_t offset)
{
    put_fourcc(index, n.what == node::kind::list ? n.list_type : n.id);
    put_u32(index, flags);
    put_u32(index, uint32_t(offset));
    put_u32(index, n.size_field());
}

// The data list and its index. An entry's offset counts from the "movi" list type, the usual
// reference point, and names the chunk's header; its length is the chunk's size field.
std::pair<node, bytes> data_list(const movie& m)
{
    std::vector<node> children;
    insert_extras(children, m, place::movi_start);
    size_t offset = 4;
    for (const node& n : children)
        offset += n.encoded_size();

    bytes index;
    for (const record& r : m.records) {
        if (m.layout == data_layout::rec_lists) {
            node rec = list("rec ", r.chunks);
            put_index_entry(index, rec, avi_index_list, offset);
            size_t inner = offset + 12;
            for (const node& c : r.chunks) {
                if (c.what == node::kind::chunk)
                    put_index_entry(index, c, index_flags(c, r.key_frame), inner);
                inner += c.encoded_size();
            }
            offset += rec.encoded_size();
            children.push_back(std::move(rec));
        } else {
            for (const node& c : r.chunks) {
                if (c.what == node::kind::chunk)
                    put_index_entry(index, c, index_flags(c, r.key_frame), offset);
                offset += c.encoded_size();
                children.push_back(c);
            }
        }
    }
    insert_extras(children, m, place::movi_end);
    return {list("movi", std::move(children)), std::move(index)};
}

}  // namespace

node build_tree(const movie& m)
{
    std::vector<node> top;
    insert_extras(top, m, place::before_hdrl);
    top.push_back(header_list(m));
    insert_extras(top, m, place::after_hdrl);
    insert_extras(top, m, place::before_movi);
    auto [movi, index] = data_list(m);
    top.push_back(std::move(movi));
    insert_extras(top, m, place::after_movi);
    if (m.write_index)
        top.push_back(chunk("idx1", std::move(index)));
    insert_extras(top, m, place::end);

    node file = riff(m.form, std::move(top));
    file.id = m.riff_id;
    file.declared_size = m.riff_size;
    return file;
}

bytes to_bytes(const movie& m) { return to_bytes(build_tree(m)); }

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
    const node tree = build_tree(m);
    return to_bytes(*find(tree, "hdrl"));
}

}  // namespace avi_writer
