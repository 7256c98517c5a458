// What the derived header fields are computed from: the data chunks of each stream.
#pragma once

#include <cstdint>
#include <optional>

#include "avi_writer/movie.h"

namespace avi_writer {

// The stream a data chunk id names by its two leading hexadecimal digits, if it names one.
std::optional<unsigned> stream_of(fourcc id);
bool is_palette_change(fourcc id);

struct stream_statistics {
    // Data chunks of the stream other than palette changes.
    uint32_t chunks = 0;
    uint64_t total_bytes = 0;
    uint32_t largest_chunk = 0;
};

// Counted over the chunks written directly in the records (lists inside a record are not
// entered), by their true body length.
stream_statistics statistics_of(const movie& m, unsigned stream_number);
// The largest data chunk of any stream, and the largest record (its chunks with headers).
uint32_t largest_data_chunk(const movie& m);
uint64_t largest_record_bytes(const movie& m);

uint32_t round_up_even(uint32_t size);

}  // namespace avi_writer
