#include "avi_writer/movie_statistics.h"

#include <algorithm>

namespace avi_writer {

namespace {

int hex_digit(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<unsigned> stream_of(fourcc id)
{
    int high = hex_digit(id.code[0]);
    int low = hex_digit(id.code[1]);
    if (high < 0 || low < 0)
        return std::nullopt;
    return unsigned(high * 16 + low);
}

bool is_palette_change(fourcc id) { return id.code[2] == 'p' && id.code[3] == 'c'; }

void movie_counts::add(const record& r)
{
    uint64_t size = 0;
    for (const node& c : r.chunks) {
        size += c.encoded_size();
        if (c.what != node::kind::chunk)
            continue;
        const uint32_t body = uint32_t(c.body.size());
        largest_chunk = std::max(largest_chunk, body);
        const std::optional<unsigned> number = stream_of(c.id);
        if (!number || is_palette_change(c.id))
            continue;
        stream_statistics& stats = streams[*number];
        ++stats.chunks;
        stats.total_bytes += c.body.size();
        stats.largest_chunk = std::max(stats.largest_chunk, body);
    }
    largest_record = std::max(largest_record, size);
    ++records;
}

movie_counts counts_of(const movie& m)
{
    movie_counts counts;
    for (const record& r : m.records)
        counts.add(r);
    return counts;
}

uint32_t round_up_even(uint32_t size) { return size + (size & 1); }

}  // namespace avi_writer
