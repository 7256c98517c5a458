// Where the BIOS keyboard's keys come from: a key script, or a source the host sets (its
// standard input, a window). The keyboard asks a source for keys at console calls only.
#pragma once

#include <cstdint>
#include <optional>

struct key_press {
    uint8_t ascii = 0;  // 0 for an extended key and for Ctrl-Break
    bool ctrl_break = false;
};

inline constexpr key_press enter_key{0x0D, false};

// When a key is asked for: the number of the console call (from 1) and the clock.
struct key_moment {
    uint64_t console_call = 0;
    uint64_t clock_ms = 0;
};

class key_source {
public:
    virtual ~key_source() = default;
    // The next key if it is there already; never blocks.
    virtual std::optional<key_press> ready_key(const key_moment& now) = 0;
    // The next key, waiting for it as long as it takes; enter once the source has ended.
    virtual key_press wait_key() = 0;
};
