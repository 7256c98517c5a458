/*
 * Appends little-endian values to byte vectors and reads them back. The wider writers are built
 * from put_u16, so signed and 32-bit values follow its byte order. The integer and FOURCC readers
 * call check_room before they touch the data.
 */
#include "avi_writer/bytes.h"

#include <stdexcept>

namespace avi_writer {

fourcc fourcc::from_text(std::string_view text)
{
    if (text.size() != 4)
        throw std::invalid_argument("a FOURCC has four characters, not " +
                                    std::to_string(text.size()) + ": '" + std::string(text) + "'");
    return fourcc(uint8_t(text[0]), uint8_t(text[1]), uint8_t(text[2]), uint8_t(text[3]));
}

void put_u8(bytes& out, uint8_t v) { out.push_back(v); }

void put_u16(bytes& out, uint16_t v)
{
    // The low byte goes first: 1234h is stored as 34h, 12h.
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put_u32(bytes& out, uint32_t v)
{
    put_u16(out, uint16_t(v));
    put_u16(out, uint16_t(v >> 16));
}

// The conversion to unsigned keeps the two's complement bits, so -1 is stored as FFh, FFh.
void put_i16(bytes& out, int16_t v) { put_u16(out, uint16_t(v)); }
void put_i32(bytes& out, int32_t v) { put_u32(out, uint32_t(v)); }

void put_fourcc(bytes& out, fourcc id) { out.insert(out.end(), id.code.begin(), id.code.end()); }

void put_bytes(bytes& out, const bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

static void check_room(const bytes& data, size_t offset, size_t width)
{
    // The offset is compared first because the subtraction would wrap for an offset past the end;
    // adding offset and width instead could overflow.
    if (offset > data.size() || data.size() - offset < width)
        throw std::out_of_range("read of " + std::to_string(width) + " bytes at offset " +
                                std::to_string(offset) + " of a " + std::to_string(data.size()) +
                                "-byte block");
}

uint16_t get_u16(const bytes& data, size_t offset)
{
    check_room(data, offset, 2);
    return uint16_t(data[offset] | data[offset + 1] << 8);
}

uint32_t get_u32(const bytes& data, size_t offset)
{
    // Checking all 4 bytes here makes the exception report the whole read rather than one half.
    check_room(data, offset, 4);
    return uint32_t(get_u16(data, offset)) | uint32_t(get_u16(data, offset + 2)) << 16;
}

fourcc get_fourcc(const bytes& data, size_t offset)
{
    check_room(data, offset, 4);
    return fourcc(data[offset], data[offset + 1], data[offset + 2], data[offset + 3]);
}

bytes resized(bytes data, size_t size)
{
    data.resize(size, 0);
    return data;
}

}  // namespace avi_writer
