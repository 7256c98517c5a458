// Byte blocks, FOURCCs and the little-endian writes every RIFF structure is made of.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace avi_writer {

using bytes = std::vector<uint8_t>;

// Four bytes as they stand in the file, compared byte for byte ("AVI " and "rec " end in a
// space). Any four bytes are allowed, so garbage identifiers can be written too.
struct fourcc {
    std::array<uint8_t, 4> code{};

    constexpr fourcc() = default;
    // From a four-character literal: fourcc("00dc").
    constexpr fourcc(const char (&text)[5])
        : code{static_cast<uint8_t>(text[0]), static_cast<uint8_t>(text[1]),
               static_cast<uint8_t>(text[2]), static_cast<uint8_t>(text[3])}
    {
    }
    constexpr fourcc(uint8_t a, uint8_t b, uint8_t c, uint8_t d) : code{a, b, c, d} {}

    // Throws std::invalid_argument unless text holds exactly four characters.
    static fourcc from_text(std::string_view text);
    // The little-endian 32-bit value of the four bytes, as a DWORD field holds them.
    constexpr uint32_t value() const
    {
        return uint32_t(code[0]) | uint32_t(code[1]) << 8 | uint32_t(code[2]) << 16 |
               uint32_t(code[3]) << 24;
    }
    std::string text() const { return std::string(code.begin(), code.end()); }

    friend constexpr bool operator==(const fourcc&, const fourcc&) = default;
};

void put_u8(bytes& out, uint8_t v);
void put_u16(bytes& out, uint16_t v);
void put_u32(bytes& out, uint32_t v);
void put_i16(bytes& out, int16_t v);
void put_i32(bytes& out, int32_t v);
void put_fourcc(bytes& out, fourcc id);
void put_bytes(bytes& out, const bytes& more);

// Reads of the same layouts; offset + width must lie inside data (std::out_of_range otherwise).
uint16_t get_u16(const bytes& data, size_t offset);
uint32_t get_u32(const bytes& data, size_t offset);
fourcc get_fourcc(const bytes& data, size_t offset);

// Cuts data to size bytes or extends it with zero bytes.
bytes resized(bytes data, size_t size);

}  // namespace avi_writer
