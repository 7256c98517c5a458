// Decoders of the compressed frame formats written for checking the encoders, from the
// formats alone. They are strict where a player is lenient: a code that runs past the data,
// a pixel outside the picture, a frame that does not end as the format says, or bytes after
// its end are reported as faults instead of being drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reference {

using byte_block = std::vector<uint8_t>;

// Which code drew each block, for the tests of the coder's choices.
enum class block_kind : uint8_t { none, skip, one, two, eight };

struct msvc_result {
    std::string fault;              // empty when the frame decoded cleanly
    std::vector<block_kind> kinds;  // per block, bottom block row first
};

// Pixel (c, r) of a block, r counted from the block's bottom, in a top-down picture.
inline size_t block_pixel(uint32_t width, uint32_t height, uint32_t block, int k)
{
    const uint32_t across = width / 4;
    const uint32_t left = (block % across) * 4;
    const uint32_t bottom = height - 1 - (block / across) * 4;
    return size_t(bottom - uint32_t(k / 4)) * width + left + uint32_t(k % 4);
}

inline int colour_number(uint16_t flags, int k, bool eight)
{
    const int pick = (flags >> k) & 1 ? 0 : 1;
    if (!eight)
        return pick;
    return 4 * ((k / 4) >= 2) + 2 * ((k % 4) >= 2) + pick;
}

inline msvc_result cut(msvc_result& result)
{
    result.fault = "a code runs past the data";
    return result;
}

// Decodes a frame of either MS Video 1 form into picture (top-down, width x height, the
// previous frame's picture on entry). Pixel values are 5-5-5 words for 16 bits (bit 15
// cleared) and palette indices for 8 bits.
template <typename Pixel>
msvc_result decode_msvc(const byte_block& data, uint32_t width, uint32_t height, bool eight_bit,
                        std::vector<Pixel>& picture)
{
    msvc_result result;
    const uint32_t blocks = (width / 4) * (height / 4);
    result.kinds.assign(blocks, block_kind::none);
    size_t at = 0;
    uint32_t block = 0;
    auto word = [&](uint16_t& w) {
        if (data.size() - at < 2)
            return false;
        w = uint16_t(data[at] | data[at + 1] << 8);
        at += 2;
        return true;
    };
    auto colours = [&](int count, Pixel* out) {
        for (int i = 0; i < count; ++i) {
            if (eight_bit) {
                if (at >= data.size())
                    return false;
                out[i] = Pixel(data[at++]);
            } else {
                uint16_t w;
                if (!word(w))
                    return false;
                out[i] = Pixel(w);
            }
        }
        return true;
    };
    for (;;) {
        uint16_t w;
        if (!word(w)) {
            result.fault = "the data ends without the 0000h end code";
            return result;
        }
        const uint8_t high = uint8_t(w >> 8);
        const bool end = w == 0 && (eight_bit || block >= blocks);
        if (end) {
            // The rest of the picture stays as it was, as if skipped.
            for (uint32_t i = block; i < blocks; ++i)
                result.kinds[i] = block_kind::skip;
            break;
        }
        if (block >= blocks) {
            result.fault = "a code after the last block: " + std::to_string(w);
            return result;
        }
        if (high >= 0x84 && high <= 0x87) {
            const uint32_t n = uint32_t(high - 0x84) * 256 + (w & 0xFF);
            if (n == 0 || n > blocks - block) {
                result.fault =
                    "a skip of " + std::to_string(n) + " at block " + std::to_string(block);
                return result;
            }
            for (uint32_t i = 0; i < n; ++i)
                result.kinds[block++] = block_kind::skip;
            continue;
        }
        Pixel c[8] = {};
        block_kind kind;
        if (eight_bit) {
            if (high >= 0x90) {
                kind = block_kind::eight;
                if (!colours(8, c))
                    return cut(result);
            } else if (high >= 0x80) {
                kind = block_kind::one;
                c[0] = Pixel(w & 0xFF);
            } else {
                kind = block_kind::two;
                if (!colours(2, c))
                    return cut(result);
            }
        } else if (high >= 0x80) {
            kind = block_kind::one;
            c[0] = Pixel(w & 0x7FFF);
        } else {
            if (data.size() - at < 2)
                return cut(result);
            kind = data[at + 1] & 0x80 ? block_kind::eight : block_kind::two;
            if (!colours(kind == block_kind::eight ? 8 : 2, c))
                return cut(result);
            for (Pixel& p : c)
                p = Pixel(p & 0x7FFF);
        }
        for (int k = 0; k < 16; ++k) {
            const int number =
                kind == block_kind::one ? 0 : colour_number(w, k, kind == block_kind::eight);
            picture[block_pixel(width, height, block, k)] = c[number];
        }
        result.kinds[block++] = kind;
    }
    if (result.fault.empty() && at < data.size())
        result.fault = std::to_string(data.size() - at) + " bytes after the end code";
    if (result.fault.empty() && block < blocks && !eight_bit)
        result.fault = "the frame ends after " + std::to_string(block) + " of " +
                       std::to_string(blocks) + " blocks";
    return result;
}

// Decodes an RLE8 frame into picture (top-down palette indices, the previous frame's
// picture on entry). Returns a fault, or an empty string.
inline std::string decode_rle8(const byte_block& data, uint32_t width, uint32_t height,
                               std::vector<uint8_t>& picture)
{
    size_t at = 0;
    uint32_t x = 0, row = 0;  // row counted from the bottom
    auto put = [&](uint8_t index) {
        if (x >= width || row >= height)
            return false;
        picture[size_t(height - 1 - row) * width + x] = index;
        ++x;
        return true;
    };
    for (;;) {
        if (data.size() - at < 2)
            return "the data ends without an end of bitmap";
        const uint8_t n = data[at], m = data[at + 1];
        at += 2;
        if (n > 0) {
            for (int i = 0; i < n; ++i)
                if (!put(m))
                    return "a run leaves the picture at row " + std::to_string(row);
            continue;
        }
        if (m == 0) {
            ++row;
            x = 0;
        } else if (m == 1) {
            break;
        } else if (m == 2) {
            if (data.size() - at < 2)
                return "a delta runs past the data";
            x += data[at];
            row += data[at + 1];
            at += 2;
            if (x > width || row > height)
                return "a delta leaves the picture";
        } else {
            const size_t room = size_t(m) + (m % 2);
            if (data.size() - at < room)
                return "an absolute run runs past the data";
            for (int i = 0; i < m; ++i)
                if (!put(data[at + i]))
                    return "an absolute run leaves the picture";
            if (m % 2 && data[at + m] != 0)
                return "a pad byte that is not 0";
            at += room;
        }
    }
    if (at != data.size())
        return std::to_string(data.size() - at) + " bytes after the end of bitmap";
    return "";
}

struct yvu9_planes {
    byte_block y, v, u;
};

inline yvu9_planes split_yvu9(const byte_block& data, uint32_t width, uint32_t height)
{
    const size_t luma = size_t(width) * height, chroma = luma / 16;
    yvu9_planes p;
    if (data.size() != luma + 2 * chroma)
        return p;
    p.y.assign(data.begin(), data.begin() + long(luma));
    p.v.assign(data.begin() + long(luma), data.begin() + long(luma + chroma));
    p.u.assign(data.begin() + long(luma + chroma), data.end());
    return p;
}

}  // namespace reference
