// The small movies the fault sweeps cut and mutate: one per codec, each with a short sound
// track, so that every run reaches the card as well as a renderer.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "avi_writer/bytes.h"

namespace sweep {

struct codec_movie {
    const char* name;
    const char* codec;  // as make_movie names it
    uint16_t bit_count;
};

inline void PrintTo(const codec_movie& movie, std::ostream* os) { *os << movie.name; }

// dib 8, 16 and 24 bits, msvc 8 and 16, rle, yvu9 and an opaque codec.
const std::vector<codec_movie>& codec_movies();

// A few frames of the test pattern and their sound, a few KB in all. An 8-bit movie changes
// its palette once.
avi_writer::bytes movie_for(const codec_movie& which);

}  // namespace sweep
