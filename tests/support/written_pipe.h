// Bytes for a key reader: written into a pipe whose writing end is then closed.
#pragma once

#include <stdexcept>
#include <string>

#include <unistd.h>

class written_pipe {
public:
    explicit written_pipe(const std::string& bytes)
    {
        if (pipe(fds_) != 0)
            throw std::runtime_error("pipe");
        if (write(fds_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("write");
        close(fds_[1]);
    }
    ~written_pipe() { close(fds_[0]); }
    int fd() const { return fds_[0]; }

private:
    int fds_[2];
};
