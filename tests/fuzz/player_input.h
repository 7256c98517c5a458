// The input of the whole-player fuzzer: one byte of options, then the movie file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace player_input {

// Bits of the first byte.
enum : uint8_t {
    gray = 1 << 0,
    dither = 1 << 1,
    cdrom = 1 << 2,
    fast = 1 << 3,
    no_sound = 1 << 4,
    shell = 1 << 5,
    info = 1 << 6,
    // BLASTER names channel 3 while the card sits on channel 1: it never takes a byte.
    wrong_channel = 1 << 7,
};

// The player's options for the bits, in a fixed order.
inline std::vector<std::string> movie_options(uint8_t bits)
{
    static const std::pair<uint8_t, const char*> names[] = {
        {gray, "-gray"},   {dither, "-dither"},    {cdrom, "-cdrom"}, {fast, "-fast"},
        {no_sound, "-nosound"}, {shell, "-shell"}, {info, "-info"},
    };
    std::vector<std::string> options;
    for (const auto& [bit, name] : names)
        if (bits & bit)
            options.emplace_back(name);
    return options;
}

}  // namespace player_input
