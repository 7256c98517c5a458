// The one way a renderer reads frame_buffer: a bounded reader over a frame's bytes. A read
// past the end gives 0 and leaves the reader at the end, so no code cut off by the end of
// the data can reach bytes behind it (an earlier frame's, or nothing at all).
#pragma once

#include <cstdint>

#include "avi/movie_state.h"

struct frame_reader {
    const uint8_t* data;
    uint32_t end;       // bytes that may be read
    uint32_t position;  // the next byte to read, never past end
};

// Over the whole room of frame_buffer (the uncompressed and YVU9 frames, which are laid out
// by the picture's size and drawn as far as the buffer holds them); empty without a buffer.
inline frame_reader reader_over_room()
{
    const uint32_t room = movie_state.frame_buffer == nullptr ? 0 : movie_state.frame_buffer_room;
    return frame_reader{movie_state.frame_buffer, room, 0};
}

// Over the chunk's own data: its declared length, but never more than the buffer's room (a
// chunk larger than the room was read only as far as it fits). For the codecs that walk codes.
inline frame_reader reader_over_chunk()
{
    frame_reader reader = reader_over_room();
    if (movie_state.chunk_length < reader.end)
        reader.end = movie_state.chunk_length;
    return reader;
}

inline uint32_t bytes_left(const frame_reader& reader) { return reader.end - reader.position; }

inline uint8_t read_byte(frame_reader& reader)
{
    return reader.position < reader.end ? reader.data[reader.position++] : 0;
}

// Little-endian.
inline uint16_t read_word(frame_reader& reader)
{
    if (reader.end - reader.position >= 2) {
        const uint8_t* at = reader.data + reader.position;
        reader.position += 2;
        return static_cast<uint16_t>(at[0] | at[1] << 8);
    }
    const uint8_t low = read_byte(reader);
    return low;
}

// The next `count` bytes in place, or nullptr when fewer are left (the reader then stands
// at the end).
inline const uint8_t* take_bytes(frame_reader& reader, uint32_t count)
{
    if (reader.end - reader.position < count) {
        reader.position = reader.end;
        return nullptr;
    }
    const uint8_t* at = reader.data + reader.position;
    reader.position += count;
    return at;
}

// The next `count` bytes: in place when the data holds them all, otherwise the bytes left
// copied to `spare` (room for `count`) with zeros after them, as single reads would give.
inline const uint8_t* read_bytes(frame_reader& reader, uint32_t count, uint8_t* spare)
{
    if (bytes_left(reader) >= count)
        return take_bytes(reader, count);
    for (uint32_t i = 0; i < count; ++i)
        spare[i] = read_byte(reader);
    return spare;
}

inline void skip_bytes(frame_reader& reader, uint32_t count)
{
    reader.position = reader.end - reader.position < count ? reader.end : reader.position + count;
}

// How many records of `size` bytes are left whole (0 for a size of 0).
inline uint32_t records_left(const frame_reader& reader, uint32_t size)
{
    return size == 0 ? 0 : bytes_left(reader) / size;
}
