// An input opened to be read where its data lies: a regular file in place, a pipe spooled
// to an unnamed file beside the output. The spool takes disk, not memory, and goes with the
// process however it ends; the limit keeps an endless pipe from filling the disk.
#pragma once

#include <cstdint>
#include <string>

namespace make_movie {

struct readable_input {
    readable_input() = default;
    readable_input(const readable_input&) = delete;
    readable_input& operator=(const readable_input&) = delete;
    ~readable_input();

    int fd = -1;
    int spool = -1;
    uint64_t size = 0;
    // The descriptor to read from: the spool's if there is one.
    int readable() const { return spool >= 0 ? spool : fd; }
};

// Opens `path` into `in`, a pipe spooled up to `limit` bytes. Throws std::invalid_argument
// for input that cannot be opened or is refused (a device, a folder, a pipe past the limit),
// std::runtime_error when the spool cannot be written.
void open_readable(const std::string& path, const std::string& output, uint64_t limit,
                   readable_input& in);

}  // namespace make_movie
