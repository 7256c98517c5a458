// A movie written as it is made: what comes before the records, then the records one at a
// time, then the index; the header list, whose fields count the records, and the sizes of
// 'RIFF' and 'movi' are put in place once the last record is in. The one layout of every
// file written from a movie, whether held in memory (to_bytes) or written to a file a record
// at a time, so that a movie of any length costs one record's memory.
#pragma once

#include <cstdint>

#include "avi_writer/bytes.h"
#include "avi_writer/movie.h"
#include "avi_writer/movie_statistics.h"

namespace avi_writer {

// Where a movie's bytes go: appended in order, a few of them replaced at the end.
class movie_output {
public:
    virtual ~movie_output() = default;
    virtual void append(const uint8_t* data, size_t size) = 0;
    // Replaces bytes already appended.
    virtual void overwrite(uint64_t at, const bytes& data) = 0;
};

class memory_output final : public movie_output {
public:
    void append(const uint8_t* data, size_t size) override;
    void overwrite(uint64_t at, const bytes& data) override;
    bytes data;
};

class movie_writer {
public:
    // `m` gives everything but the records (its own are not written), and outlives the
    // writer.
    movie_writer(const movie& m, movie_output& out);
    void add(record r);
    // Throws std::length_error for a file whose sizes do not fit RIFF's 32-bit fields.
    void finish();

    uint64_t size() const { return written_; }
    const movie_counts& counts() const { return counts_; }

private:
    void put(const node& n);
    void put_extras(place where);

    const movie& movie_;
    movie_output& out_;
    movie_counts counts_;
    uint64_t written_ = 0;
    uint64_t hdrl_at_ = 0;
    size_t hdrl_size_ = 0;
    uint64_t movi_at_ = 0;
    // The movi list's body so far: its list type and the nodes after it. An index entry's
    // offset counts from the list type, the usual reference point, and names a chunk's header.
    uint64_t movi_body_ = 4;
    bytes index_;
};

}  // namespace avi_writer
