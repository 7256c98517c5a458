// The file rewrap() writes, made as it is read, a piece at a time: the input is read where
// its chunks lie, and only its header lists and, every 4,096 records, where the walk over
// its data stood are held in memory, whatever the movie's size. For a player that reads the
// copy in place of the movie, with no file written, and for make_movie rewrap.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avi_writer/rewrap/rewrap.h"

namespace avi_writer {

// What the copy holds, as rewrap_result counts it.
struct rewrap_summary {
    uint32_t frames = 0;
    uint64_t sound_bytes = 0;
    uint32_t initial_frames = 0;
};

class rewrap_stream {
public:
    // Fills `count` bytes of the input from `offset` (always inside it); false when it cannot.
    using read_at = std::function<bool(uint64_t offset, uint8_t* to, size_t count)>;

    // Throws std::invalid_argument, with the reason, for input rewrap() refuses.
    rewrap_stream(uint64_t input_size, read_at read, const rewrap_options& options = {});
    ~rewrap_stream();
    rewrap_stream(const rewrap_stream&) = delete;
    rewrap_stream& operator=(const rewrap_stream&) = delete;

    // The size of the copy: rewrap()'s file's.
    uint64_t size() const;
    // Up to count bytes of the copy from offset `at`; fewer only at its end. Throws
    // std::runtime_error when the input cannot be read.
    size_t read(uint64_t at, uint8_t* to, size_t count);
    // rewrap_result's notes.
    const std::vector<std::string>& notes() const;
    rewrap_summary summary() const;

private:
    struct layout;
    std::unique_ptr<layout> layout_;
};

}  // namespace avi_writer
