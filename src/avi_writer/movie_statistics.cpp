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

stream_statistics statistics_of(const movie& m, unsigned stream_number)
{
    stream_statistics stats;
    for (const record& r : m.records) {
        for (const node& c : r.chunks) {
            if (c.what != node::kind::chunk || stream_of(c.id) != stream_number ||
                is_palette_change(c.id))
                continue;
            ++stats.chunks;
            stats.total_bytes += c.body.size();
            stats.largest_chunk = std::max(stats.largest_chunk, uint32_t(c.body.size()));
        }
    }
    return stats;
}

uint32_t largest_data_chunk(const movie& m)
{
    uint32_t largest = 0;
    for (const record& r : m.records)
        for (const node& c : r.chunks)
            if (c.what == node::kind::chunk)
                largest = std::max(largest, uint32_t(c.body.size()));
    return largest;
}

uint64_t largest_record_bytes(const movie& m)
{
    uint64_t largest = 0;
    for (const record& r : m.records) {
        uint64_t size = 0;
        for (const node& c : r.chunks)
            size += c.encoded_size();
        largest = std::max(largest, size);
    }
    return largest;
}

uint32_t round_up_even(uint32_t size) { return size + (size & 1); }

}  // namespace avi_writer
