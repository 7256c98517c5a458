// Keys read byte by byte from a host file descriptor (standard input as a pipe or file).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/key_source.h"

// Waits up to `timeout_ms` (-1: without limit) for one byte from `fd`; nothing when none came
// in time. At the end of the stream, or on an error, `*ended` is set and stays set.
std::optional<uint8_t> read_key_byte(int fd, int timeout_ms, bool* ended);

class stream_key_source : public key_source {
public:
    // A negative descriptor is a stream that has ended.
    explicit stream_key_source(int fd) : fd_(fd), ended_(fd < 0) {}

    std::optional<key_press> ready_key(const key_moment& now) override;
    key_press wait_key() override;

private:
    // Waits up to `timeout_ms` (-1: without limit) for a byte; nothing when none came or
    // the stream has ended.
    std::optional<key_press> next_byte(int timeout_ms);

    int fd_;
    bool ended_;
};
