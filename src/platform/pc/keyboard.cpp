#include "platform/pc/keyboard.h"

void bios_keyboard::collect(const key_moment& now)
{
    while (source_ != nullptr && buffer_.size() < capacity) {
        const std::optional<key_press> key = source_->ready_key(now);
        if (!key)
            return;
        buffer_.push_back(*key);
    }
}

key_press bios_keyboard::wait()
{
    if (!buffer_.empty()) {
        const key_press key = buffer_.front();
        buffer_.pop_front();
        return key;
    }
    return source_ != nullptr ? source_->wait_key() : enter_key;
}
