// A key source that lets the front end say when the program is left waiting for a key.
#pragma once

#include <memory>

#include "platform/pc/key_source.h"

class front_end;

// Keys come from `keys` as they are; a key wait that finds no key ready shows the front
// end that a key is awaited until the key has come.
class announced_key_source : public key_source {
public:
    announced_key_source(front_end* screen, std::unique_ptr<key_source> keys)
        : screen_(screen), keys_(std::move(keys))
    {
    }

    std::optional<key_press> ready_key(const key_moment& now) override
    {
        return keys_->ready_key(now);
    }
    key_press wait_key() override;

private:
    front_end* screen_;
    std::unique_ptr<key_source> keys_;
};
