#include "mutations.h"

#include <cstdio>
#include <cstring>

#include "riff_test_reader.h"

namespace sweep {

namespace mm = avi_writer;

namespace {

void write_le(mm::bytes& data, size_t at, unsigned width, uint32_t value)
{
    for (unsigned i = 0; i < width && at + i < data.size(); ++i)
        data[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

bool id_is(const mm::bytes& data, size_t at, const char* id)
{
    return std::memcmp(data.data() + at, id, 4) == 0;
}

void add_fields(std::vector<field>& fields, size_t body, std::initializer_list<field> relative)
{
    for (const field& f : relative)
        fields.push_back({body + f.offset, f.width});
}

// The fields of one chunk's body that hold counts and sizes.
void header_fields(const mm::bytes& data, size_t chunk, uint32_t size, std::vector<field>& fields)
{
    const size_t body = chunk + 8;
    if (id_is(data, chunk, "avih")) {
        // dwTotalFrames, dwInitialFrames, dwStreams, dwSuggestedBufferSize, dwWidth, dwHeight
        add_fields(fields, body, {{16, 4}, {20, 4}, {24, 4}, {28, 4}, {32, 4}, {36, 4}});
    } else if (id_is(data, chunk, "strh")) {
        // dwInitialFrames, dwScale, dwRate, dwLength, dwSuggestedBufferSize, dwSampleSize
        add_fields(fields, body, {{16, 4}, {20, 4}, {24, 4}, {32, 4}, {36, 4}, {44, 4}});
    } else if (id_is(data, chunk, "strf") && size >= 40) {
        // biSize, biWidth, biHeight, biBitCount, biSizeImage, biClrUsed
        add_fields(fields, body, {{0, 4}, {4, 4}, {8, 4}, {14, 2}, {20, 4}, {32, 4}});
    } else if (id_is(data, chunk, "strf")) {
        // nChannels, nSamplesPerSec, nAvgBytesPerSec, nBlockAlign, wBitsPerSample
        add_fields(fields, body, {{2, 2}, {4, 4}, {8, 4}, {12, 2}, {14, 2}});
    } else if (data[chunk + 2] == 'p' && data[chunk + 3] == 'c') {
        // The first register and the entry count.
        add_fields(fields, body, {{0, 1}, {1, 1}});
    }
}

// The size field of `c` and, inside it, those of its children or its header's fields, in
// file order.
void collect(const mm::bytes& data, const riff_test::parsed_chunk& c, std::vector<field>& fields)
{
    fields.push_back({c.offset + 4, 4});
    if (!c.is_list())
        header_fields(data, c.offset, c.size, fields);
    for (const riff_test::parsed_chunk& child : c.children)
        collect(data, child, fields);
}

// Sizes and counts the player must survive: none, odd ones, ones just past a 16-bit count
// or a buffer, and ones from 2 GiB up that are negative in 32-bit signed arithmetic.
uint32_t hostile_value(uint32_t original, unsigned width, std::mt19937& random)
{
    static const uint32_t wide[] = {0,          1,          3,          0xFFFF,     0x10000,
                                    0x10001,    60000,      0x7FFFFFFE, 0x7FFFFFFF, 0x80000000,
                                    0xFFFFFFF8, 0xFFFFFFFE, 0xFFFFFFFF};
    static const uint32_t narrow[] = {0, 1, 3, 0x7FFF, 0x8000, 0xFFFF};
    static const uint32_t byte[] = {0, 1, 0x7F, 0x80, 0xFF};
    std::uniform_int_distribution<int> pick(0, 99);
    // Near the original as often as far from it: one more, one less, or one bit more.
    if (pick(random) < 30) {
        const uint32_t near[] = {original + 1, original - 1, original | 1, original * 2};
        return near[std::uniform_int_distribution<size_t>(0, 3)(random)];
    }
    if (width == 4)
        return wide[std::uniform_int_distribution<size_t>(0, std::size(wide) - 1)(random)];
    if (width == 2)
        return narrow[std::uniform_int_distribution<size_t>(0, std::size(narrow) - 1)(random)];
    return byte[std::uniform_int_distribution<size_t>(0, std::size(byte) - 1)(random)];
}

std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%Xh", value);
    return text;
}

void damage_once(mm::bytes& movie, const std::vector<field>& fields, std::mt19937& random,
                 std::string& log)
{
    std::uniform_int_distribution<size_t> anywhere(0, movie.size() - 1);
    const int kind = std::uniform_int_distribution<int>(0, 2)(random);
    if (kind == 0 || fields.empty()) {
        const int flips = std::uniform_int_distribution<int>(1, 8)(random);
        for (int i = 0; i < flips; ++i) {
            const size_t at = anywhere(random);
            const int bit = std::uniform_int_distribution<int>(0, 7)(random);
            movie[at] = static_cast<uint8_t>(movie[at] ^ (1u << bit));
            log += "flip bit " + std::to_string(bit) + " of byte " + std::to_string(at) + "; ";
        }
    } else if (kind == 1) {
        const size_t at = anywhere(random);
        const size_t length = std::uniform_int_distribution<size_t>(1, 32)(random);
        const bool one_value = std::uniform_int_distribution<int>(0, 1)(random) == 0;
        const uint8_t value = static_cast<uint8_t>(random());
        for (size_t i = at; i < at + length && i < movie.size(); ++i)
            movie[i] = one_value ? value : static_cast<uint8_t>(random());
        log += "bytes " + std::to_string(at) + " to " + std::to_string(at + length - 1) +
               " set to " + (one_value ? hex(value) : std::string("random values")) + "; ";
    } else {
        const field f = fields[std::uniform_int_distribution<size_t>(0, fields.size() - 1)(random)];
        const uint32_t value =
            hostile_value(riff_test::le(movie, f.offset, f.width), f.width, random);
        write_le(movie, f.offset, f.width, value);
        log += std::to_string(f.width * 8) + "-bit field at " + std::to_string(f.offset) +
               " set to " + hex(value) + "; ";
    }
}

}  // namespace

std::vector<field> size_fields(const mm::bytes& movie)
{
    std::vector<field> fields;
    if (movie.size() >= 12 && id_is(movie, 0, "RIFF"))
        collect(movie, riff_test::parse(movie).root, fields);
    return fields;
}

mutant mutate(const mm::bytes& movie, const std::vector<field>& fields, std::mt19937& random)
{
    mutant m{movie, {}};
    const int damages = std::uniform_int_distribution<int>(1, 3)(random);
    for (int i = 0; i < damages; ++i)
        damage_once(m.movie, fields, random, m.description);
    return m;
}

}  // namespace sweep
