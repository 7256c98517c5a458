// Keys read byte by byte from a host file descriptor (standard input as a pipe or file).
#pragma once

#include "platform/pc/key_source.h"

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
