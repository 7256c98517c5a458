#include "host/terminal/stream_keys.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

std::optional<uint8_t> read_key_byte(int fd, int timeout_ms, bool* ended)
{
    while (!*ended) {
        pollfd watch{fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, timeout_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (watch.revents & POLLNVAL)) {
            *ended = true;
            break;
        }
        if (ready == 0)
            return std::nullopt;
        unsigned char byte = 0;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0) {
            *ended = true;
            break;
        }
        return byte;
    }
    return std::nullopt;
}

std::optional<key_press> stream_key_source::next_byte(int timeout_ms)
{
    const std::optional<uint8_t> byte = read_key_byte(fd_, timeout_ms, &ended_);
    if (!byte)
        return std::nullopt;
    // A line feed from a terminal or a text file stands for the Enter key, which a PC
    // keyboard reports as CR.
    return key_press{*byte == '\n' ? uint8_t{0x0D} : *byte, false};
}

std::optional<key_press> stream_key_source::ready_key(const key_moment&) { return next_byte(0); }

key_press stream_key_source::wait_key()
{
    const std::optional<key_press> key = next_byte(-1);
    return key ? *key : enter_key;
}
