// The movie the page holds (a File the person picked or dropped, or what a URL gave, both
// Blobs), served on the virtual drive a piece at a time: nothing of it is copied whole
// into the module's memory.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/served_movie.h"

class page_movie final : public movie_source {
public:
    explicit page_movie(uint64_t size) : size_(size) {}

    uint64_t size() const override { return size_; }
    size_t read_at(uint64_t offset, void* to, size_t count) override;

private:
    // The player reads a chunk's header, then its body, then the next header: reading a
    // window ahead turns its many small reads into few reads of the Blob, each of which
    // waits for the browser.
    static constexpr size_t window_bytes = 256 * 1024;

    bool fill(uint64_t offset, size_t count);

    uint64_t size_;
    std::vector<uint8_t> window_;
    uint64_t window_offset_ = 0;
};
