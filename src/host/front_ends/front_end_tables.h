// A module's side of the C interface: its C++ front ends and audio device handed to the
// player as the tables of front_end_module.h, and the player's records read back as C++.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "host/front_ends/audio_device.h"
#include "host/front_ends/front_end.h"
#include "host/front_ends/front_end_module.h"

// Fills `table` with `screen`, which the table then owns until its destroy.
void fill_front_end_table(std::unique_ptr<front_end> screen, front_end_table* table);
void fill_audio_device_table(std::unique_ptr<audio_device> sound, audio_device_table* table);

// `text`, cut to what the reason holds.
void set_reason(module_reason* reason, std::string_view text);

window_settings window_settings_from(const module_window_settings& settings);

// The DAC that `host` lends.
inline std::span<const uint8_t, TRELUMO_DAC_BYTES> host_dac(const front_end_host& host)
{
    return std::span<const uint8_t, TRELUMO_DAC_BYTES>(host.dac(), TRELUMO_DAC_BYTES);
}
