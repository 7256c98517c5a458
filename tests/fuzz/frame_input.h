// The input of a renderer fuzzer: a 16-byte head with the frame's geometry and how its
// chunk was read, then the bytes the read put into frame_buffer.
//
//   0  width        uint16, taken modulo 321: playback refuses a wider picture
//   2  height       uint16, modulo 201
//   4  bit_count    uint16
//   6  options      bit 0 gray, bit 1 dither
//   7  (unused)
//   8  chunk_length uint32, the chunk's declared size, which may exceed what was read
//  12  buffer_size  uint32, the stream's suggested buffer size, modulo 256 KiB + 1
//  16  data
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace frame_input {

constexpr size_t head_size = 16;
constexpr uint32_t widest = 320;
constexpr uint32_t tallest = 200;
constexpr uint32_t largest_buffer = 0x40000;

enum : uint8_t {
    gray = 1 << 0,
    dither = 1 << 1,
};

struct frame {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t bit_count = 0;
    uint8_t options = 0;
    uint32_t chunk_length = 0;
    uint32_t buffer_size = 0;
    const uint8_t* data = nullptr;
    size_t data_size = 0;
};

inline uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t dword_at(const uint8_t* p)
{
    return word_at(p) | static_cast<uint32_t>(word_at(p + 2)) << 16;
}

inline std::optional<frame> decode(const uint8_t* input, size_t size)
{
    if (size < head_size)
        return std::nullopt;
    frame f;
    f.width = static_cast<uint16_t>(word_at(input) % (widest + 1));
    f.height = static_cast<uint16_t>(word_at(input + 2) % (tallest + 1));
    f.bit_count = word_at(input + 4);
    f.options = input[6];
    f.chunk_length = dword_at(input + 8);
    f.buffer_size = dword_at(input + 12) % (largest_buffer + 1);
    f.data = input + head_size;
    f.data_size = size - head_size;
    return f;
}

inline std::vector<uint8_t> encode(const frame& f, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out(head_size);
    auto put16 = [&out](size_t at, uint32_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(0, f.width);
    put16(2, f.height);
    put16(4, f.bit_count);
    out[6] = f.options;
    put16(8, f.chunk_length);
    put16(10, f.chunk_length >> 16);
    put16(12, f.buffer_size);
    put16(14, f.buffer_size >> 16);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace frame_input
