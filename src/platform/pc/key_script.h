// Key scripts, for automation, in the notation of automation/key_notation.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "automation/key_notation.h"
#include "platform/pc/key_source.h"

struct scripted_key {
    using due_rule = key_due;

    key_press key;
    due_rule rule = due_rule::at_once;
    uint64_t at = 0;

    bool due(const key_moment& now) const;
};

struct key_script_parse {
    std::vector<scripted_key> keys;
    std::string error;  // empty when the script is good
};

key_script_parse parse_key_script(std::string_view script);

// Plays a script: a key test sees the next key once it is due; a key wait takes it at
// once, due or not; after the last key a key test sees nothing and a key wait gets enter.
class key_script_source : public key_source {
public:
    explicit key_script_source(std::vector<scripted_key> keys) : keys_(std::move(keys)) {}

    std::optional<key_press> ready_key(const key_moment& now) override;
    key_press wait_key() override;

private:
    std::vector<scripted_key> keys_;
    size_t next_ = 0;
};
