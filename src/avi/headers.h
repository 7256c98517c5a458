// The header chunks of 'hdrl': the movie header, the stream headers and formats.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// frame_buffer has room for at least one whole 64 KiB segment (chunks are addressed with
// 16-bit offsets). The renderers read it only through a frame_reader, never past its room.
constexpr uint32_t frame_buffer_least_room = 0x10000;

void read_avih(movie_file* file, uint32_t size);
void read_strh(movie_file* file, uint32_t size);
void read_strf(movie_file* file, uint32_t size);

// Places a picture of the movie header's size in the middle of the 320 x 200 screen.
void centre_picture();
// Whether the movie header's picture fits the 320 x 200 screen. Playback refuses one that
// does not; report mode lets it through, since it only describes the movie.
bool picture_fits_screen();
