// Keys from standard input: a terminal in raw mode, or a pipe or file read byte by byte.
#pragma once

#include <optional>

#include "platform/pc/key_source.h"

class terminal_key_reader {
public:
    // `is_terminal`: the bytes come from a keyboard, so a terminal's escape sequences (the
    // cursor and function keys) are one key each and DEL is the Backspace key. A negative
    // descriptor is a stream that has ended.
    terminal_key_reader(int fd, bool is_terminal);

    // The next key within `timeout_ms` (0: only one that is there already; -1: without
    // limit); nothing when none came or the stream has ended.
    std::optional<key_press> next(int timeout_ms);
    bool ended() const { return ended_; }
    bool is_terminal() const { return is_terminal_; }

private:
    std::optional<unsigned char> next_byte(int timeout_ms);
    key_press after_escape();

    int fd_;
    bool is_terminal_;
    bool ended_;
};
