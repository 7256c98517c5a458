// The data chunks of a movie's 'movi' lists, found one at a time in file order ('rec ' lists
// entered), each bounded by what holds it: nothing is kept of the chunks passed, so a walk
// over millions of them holds no more than one. Its state is small and copied freely, so a
// walk can be taken up again where it once was.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avi_writer/bytes.h"
#include "riff_reader.h"

namespace avi_writer::rewrap_detail {

// Where a list's body lies in the file, its type not counted.
struct file_range {
    uint64_t begin = 0;
    uint64_t end = 0;
};

// The file read through a window, so that walking chunk headers a few bytes apart reads the
// file in large pieces.
class input_window {
public:
    input_window(uint64_t size, read_at read) : size_(size), read_(std::move(read)) {}
    // Throws std::runtime_error when the file cannot be read.
    void read(uint64_t offset, uint8_t* to, size_t count);
    uint64_t size() const { return size_; }

private:
    static constexpr size_t window_bytes = 65536;
    uint64_t size_;
    read_at read_;
    bytes window_;
    uint64_t window_start_ = 0;
};

// Notes up to a number, then a count of the rest: a file can be damaged in every one of its
// millions of lists.
class note_list {
public:
    void add(std::string note);
    // The notes, the count of those left out last.
    std::vector<std::string> lines() const;

private:
    static constexpr size_t most_kept = 20;
    std::vector<std::string> kept_;
    uint64_t left_out_ = 0;
};

struct data_chunk_place {
    fourcc id;
    uint64_t offset = 0;  // the body's
    uint64_t size = 0;    // after any cut to fit
};

class movi_walk {
public:
    explicit movi_walk(const std::vector<file_range>* movi_lists) : movi_lists_(movi_lists) {}
    // The next data chunk, none at the end of the last list. Cuts and stray bytes are noted
    // when `notes` is given.
    std::optional<data_chunk_place> next(input_window& file, note_list* notes);

private:
    // 'movi' and the 'rec ' lists inside it, nested up to six deep.
    static constexpr size_t max_depth = 7;
    const std::vector<file_range>* movi_lists_;
    size_t next_list_ = 0;
    size_t depth_ = 0;
    uint64_t at_ = 0;
    // The end of each list entered, and where its parent goes on after it.
    std::array<uint64_t, max_depth> ends_{};
    std::array<uint64_t, max_depth> resume_{};
};

}  // namespace avi_writer::rewrap_detail
