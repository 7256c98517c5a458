// Reading the files the tool is given: a device that never ends (/dev/zero, a terminal) is
// refused, and a pipe read only up to the tool's limit, so that no input grows without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "avi_writer/bytes.h"

namespace avi_writer {

// A regular file of up to `limit` bytes, or what a pipe gives up to that limit. Throws
// std::invalid_argument, naming the file, for a device, a folder, a larger input or one that
// cannot be read.
bytes read_input_file(const std::string& path, uint64_t limit);
// The same from `fd`, opened from `path`, which it leaves open.
bytes read_open_input(int fd, const std::string& path, uint64_t limit);
// The same handed to `each` a piece at a time as it is read, none of it held.
void read_open_input(int fd, const std::string& path, uint64_t limit,
                     const std::function<void(const uint8_t* data, size_t size)>& each);

// Fills `count` bytes from `offset` of the open file `fd`; false when it cannot (an error,
// or the file ends first).
bool read_exactly(int fd, uint64_t offset, uint8_t* to, size_t count);

}  // namespace avi_writer
