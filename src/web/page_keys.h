// The page's keys as the BIOS keyboard's: what the page took from its key presses (and
// its Ctrl-Break button), in order.
#pragma once

#include "platform/pc/key_source.h"

class page_keys final : public key_source {
public:
    std::optional<key_press> ready_key(const key_moment& now) override;
    // Gives the page the thread until a key comes.
    key_press wait_key() override;
};
