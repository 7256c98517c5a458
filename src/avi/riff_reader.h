// Reading the parts every RIFF chunk is made of: a FOURCC, a 32-bit little-endian size,
// the body and one pad byte when the size is odd.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Sizes from 2 GiB up are negative in the walk's signed arithmetic and are no valid input.
constexpr uint32_t largest_chunk_size = 0x7FFFFFFE;

// The bytes a body occupies in the file, pad byte included.
inline uint32_t even_size(uint32_t size) { return (size + 1) & ~1u; }

inline bool fourcc_is(const char* fourcc, const char* expected)
{
    return fourcc[0] == expected[0] && fourcc[1] == expected[1] && fourcc[2] == expected[2] &&
           fourcc[3] == expected[3];
}

inline uint16_t little_endian16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

inline uint32_t little_endian32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Reads 4 bytes into `fourcc` (no terminator is added) and returns it. At the end of the
// file the bytes not read are 0.
char* read_fourcc(movie_file* file, char* fourcc);
uint32_t read_dword(movie_file* file);
// Seeks forward over a body of `size` bytes and its pad byte.
void skip_chunk(movie_file* file, uint32_t size);
