#include "platform/pc/sb_mixer.h"

#include <cstddef>

std::array<uint8_t, 256> sb_mixer::power_on_values()
{
    std::array<uint8_t, 256> values{};
    // Volume registers hold the left level in bits 7-5 and the right in bits 3-1, eight
    // steps each (bits 4 and 0 read as set); the card comes up at step 4 of both for voice,
    // master and FM, with the CD and line inputs at the bottom step and the output mono.
    values[0x04] = 0x99;   // voice
    values[0x0A] = 0x00;   // microphone
    values[0x0C] = 0x00;   // input control
    values[0x0E] = 0x11;   // output control
    values[0x22] = 0x99;   // master
    values[0x26] = 0x99;   // FM
    values[0x28] = 0x11;   // CD
    values[0x2E] = 0x11;   // line
    return values;
}

sb_mixer::sb_mixer() : registers_(power_on_values()) {}

std::vector<uint8_t> sb_mixer::changed_since_boot() const
{
    const std::array<uint8_t, 256> boot = power_on_values();
    std::vector<uint8_t> changed;
    for (std::size_t index = 0; index < registers_.size(); ++index)
        if (registers_[index] != boot[index])
            changed.push_back(static_cast<uint8_t>(index));
    return changed;
}
