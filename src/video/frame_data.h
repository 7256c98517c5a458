// Where a frame's data ends in frame_buffer, for the decoders that walk codes.
#pragma once

#include <cstdint>

#include "avi/movie_state.h"

// The chunk's declared length, but never more than the buffer's room: a chunk larger
// than the room was read only as far as it fits.
inline uint32_t frame_data_end()
{
    const uint32_t room = movie_state.frame_buffer_room;
    return movie_state.chunk_length < room ? movie_state.chunk_length : room;
}

inline uint16_t frame_word(const uint8_t* data, uint32_t at)
{
    return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
}

constexpr uint16_t screen_stride = 320;
