// What the derived header fields are computed from: the data chunks of each stream.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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

// What the derived header fields count, gathered a record at a time: over the chunks written
// directly in the records (lists inside a record are not entered), by their true body length.
struct movie_counts {
    // By stream number: two hexadecimal digits name at most 256.
    std::vector<stream_statistics> streams = std::vector<stream_statistics>(256);
    // The largest data chunk of any stream, palette changes included.
    uint32_t largest_chunk = 0;
    // The largest record: its chunks with their headers.
    uint64_t largest_record = 0;
    size_t records = 0;

    void add(const record& r);
};

movie_counts counts_of(const movie& m);

uint32_t round_up_even(uint32_t size);

}  // namespace avi_writer
