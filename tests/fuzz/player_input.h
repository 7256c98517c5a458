// The input of the whole-player fuzzer: a byte of the player's options, a byte choosing
// the machine (the card's settings and the keys), then the movie file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace player_input {

constexpr size_t head_size = 2;

// Bits of the first byte; bit 7 is not used.
enum : uint8_t {
    gray = 1 << 0,
    dither = 1 << 1,
    cdrom = 1 << 2,
    fast = 1 << 3,
    no_sound = 1 << 4,
    shell = 1 << 5,
    info = 1 << 6,
};

// The player's options for the bits, in a fixed order.
inline std::vector<std::string> movie_options(uint8_t bits)
{
    static const std::pair<uint8_t, const char*> names[] = {
        {gray, "-gray"},        {dither, "-dither"}, {cdrom, "-cdrom"}, {fast, "-fast"},
        {no_sound, "-nosound"}, {shell, "-shell"},   {info, "-info"},
    };
    std::vector<std::string> options;
    for (const auto& [bit, name] : names)
        if (bits & bit)
            options.emplace_back(name);
    return options;
}

// The second byte: bits 0-1 the card, bits 2-3 the keys; the rest is not used.
enum class card_choice : uint8_t {
    line5_channel1,   // the usual settings, as BLASTER gives them
    line10_channel3,  // a line on the second interrupt controller
    wrong_channel,    // BLASTER names channel 3 while the card is on 1: it takes no byte
    no_blaster,       // a card, but no BLASTER variable to find it by
};

enum class key_choice : uint8_t {
    escape,             // ESC, due after a while
    ctrl_break,         // Ctrl-Break, due after a while
    other_then_escape,  // a key that playback swallows, then ESC
    escape_at_once,     // ESC due from the start
};

inline card_choice card_of(uint8_t machine) { return static_cast<card_choice>(machine & 3); }
inline key_choice keys_of(uint8_t machine) { return static_cast<key_choice>((machine >> 2) & 3); }
inline uint8_t machine_byte(card_choice card, key_choice keys)
{
    return static_cast<uint8_t>(static_cast<uint8_t>(card) | static_cast<uint8_t>(keys) << 2);
}

}  // namespace player_input
