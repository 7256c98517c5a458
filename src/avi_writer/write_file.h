// A movie written to an open file, through a buffer so that a record's many small pieces
// cost few system calls.
#pragma once

#include <cstdint>

#include "avi_writer/bytes.h"
#include "avi_writer/movie_writer.h"

namespace avi_writer {

// Writes to `fd` (which it does not close) from its current end. Throws std::runtime_error,
// with the system's reason, when a write fails.
class file_output final : public movie_output {
public:
    explicit file_output(int fd) : fd_(fd) {}
    void append(const uint8_t* data, size_t size) override;
    void overwrite(uint64_t at, const bytes& data) override;
    // What is still in the buffer written.
    void flush();

private:
    int fd_;
    bytes buffer_;
};

// Writes all `size` bytes to `fd`, at `offset` when given; throws as file_output does.
void write_all(int fd, const uint8_t* data, size_t size, const uint64_t* offset = nullptr);

}  // namespace avi_writer
