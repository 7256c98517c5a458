// Seeded random damage to a movie file: bit flips, runs of bytes, and size and count fields
// set to 0, odd, huge and negative values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "avi_writer/bytes.h"

namespace sweep {

// A little-endian field of 1, 2 or 4 bytes.
struct field {
    size_t offset;
    unsigned width;
};

// Every chunk's and list's size, and the counts and sizes inside the headers (avih, strh,
// the video and the audio strf) and the palette-change records, found by walking the RIFF
// tree as written.
std::vector<field> size_fields(const avi_writer::bytes& movie);

struct mutant {
    avi_writer::bytes movie;
    std::string description;  // what was done, to reproduce a failure by hand
};

// One to three damages of the kinds above, chosen by the generator.
mutant mutate(const avi_writer::bytes& movie, const std::vector<field>& fields,
              std::mt19937& random);

}  // namespace sweep
