#include "host/main/announced_key_source.h"

#include "host/front_ends/front_end.h"

key_press announced_key_source::wait_key()
{
    if (std::optional<key_press> key = keys_->ready_key(key_moment{}))
        return *key;
    screen_->key_awaited(true);
    const key_press key = keys_->wait_key();
    screen_->key_awaited(false);
    return key;
}
