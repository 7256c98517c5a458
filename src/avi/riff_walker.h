// The one forward pass over the movie's RIFF tree. Playback happens inside it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Results of read_RIFF.
enum walk_result : int {
    walk_completed = 0,
    walk_not_riff = 1,
    walk_not_avi = 2,
    walk_unexpected_component = 4,
};

// Lists nested deeper than this end the walk as a truncated file does. A real movie nests
// three ('movi', 'rec ', or 'hdrl', 'strl'); the bound keeps a hostile file of nested
// headers from exhausting the stack.
constexpr uint16_t deepest_list = 64;

int read_RIFF(movie_file* file, uint16_t header_only);
void read_LIST(movie_file* file, uint32_t size);
// Each takes the size of the list's children (the list's size less its 4-byte type).
void read_hdrl(movie_file* file, uint32_t size);
void read_strl(movie_file* file, uint32_t size);
void read_movi(movie_file* file, uint32_t size);
void read_rec(movie_file* file, uint32_t size);
