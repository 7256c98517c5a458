// Reading a video or palette chunk into frame_buffer, the one buffer both are read into.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Reads a video or palette chunk's body of `size` bytes, pad byte included, into
// frame_buffer. A chunk larger than the buffer's room is read as far as it fits and the rest
// is passed over, so the walk stays in step. Returns the bytes read.
uint32_t read_chunk_into_frame_buffer(movie_file* file, uint32_t size);
