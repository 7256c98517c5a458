#include "platform/pc/sb_mixer.h"

#include <cstddef>

std::array<uint8_t, 256> sb_mixer::power_on_values()
{
    std::array<uint8_t, 256> values{};
    // Volume registers hold the left level in bits 7-5 and the right in bits 3-1, eight
    // steps each (bits 4 and 0 read as set); the card comes up at step 4 of both for voice,
    // master and FM, with the CD and line inputs at the bottom step and the output mono.
    values[voice_volume] = 0x99;
    values[microphone_volume] = 0x00;
    values[input_control] = 0x00;
    values[output_control] = 0x11;
    values[master_volume] = 0x99;
    values[fm_volume] = 0x99;
    values[cd_volume] = 0x11;
    values[line_volume] = 0x11;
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
