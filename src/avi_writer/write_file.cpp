#include "avi_writer/write_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace avi_writer {

namespace {

constexpr size_t buffer_bytes = size_t(1) << 20;

}  // namespace

void write_all(int fd, const uint8_t* data, size_t size, const uint64_t* offset)
{
    uint64_t at = offset ? *offset : 0;
    while (size > 0) {
        const ssize_t wrote =
            offset ? ::pwrite(fd, data, size, off_t(at)) : ::write(fd, data, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            throw std::runtime_error(wrote < 0 ? std::strerror(errno) : "write failed");
        data += wrote;
        size -= size_t(wrote);
        at += uint64_t(wrote);
    }
}

void file_output::append(const uint8_t* data, size_t size)
{
    if (buffer_.size() + size > buffer_bytes)
        flush();
    if (size >= buffer_bytes) {
        write_all(fd_, data, size);
        return;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

void file_output::overwrite(uint64_t at, const bytes& data)
{
    flush();
    write_all(fd_, data.data(), data.size(), &at);
}

void file_output::flush()
{
    write_all(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
}

}  // namespace avi_writer
