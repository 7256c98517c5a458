// The player's keyboard on this host.
#pragma once

#include <optional>

#include "host/terminal_keys.h"
#include "platform/pc/key_source.h"

class front_end;

// While the window is open its keys, and standard input's as well when that is a terminal
// (the user may type Ctrl-C where the player was started); standard input alone otherwise.
class host_key_source : public key_source {
public:
    host_key_source(front_end* screen, terminal_key_reader terminal)
        : screen_(screen), terminal_(terminal) {}

    std::optional<key_press> ready_key(const key_moment& now) override;
    key_press wait_key() override;

private:
    front_end* screen_;
    terminal_key_reader terminal_;
};
