// The BIOS keyboard buffer and the source that fills it.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "platform/pc/key_source.h"

class bios_keyboard {
public:
    // The BIOS's ring of 16 words holds at most 15 keys.
    static constexpr size_t capacity = 15;

    void set_source(std::unique_ptr<key_source> source) { source_ = std::move(source); }
    // Moves the keys the source has ready into the buffer while it has room.
    void collect(const key_moment& now);
    bool empty() const { return buffer_.empty(); }
    const key_press& head() const { return buffer_.front(); }
    void drop_head() { buffer_.pop_front(); }
    // The oldest key in the buffer, else the source's next key, waited for.
    key_press wait();

private:
    std::deque<key_press> buffer_;
    std::unique_ptr<key_source> source_;
};
