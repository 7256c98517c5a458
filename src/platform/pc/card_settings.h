// The sound card's jumpers: base port, interrupt line and 8-bit DMA channel, written as
// in the BLASTER variable ("A220 I5 D1").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct card_settings {
    uint16_t port = 0x220;
    uint8_t line = 5;
    uint8_t channel = 1;
};

// `error` receives the reason when the text is not a valid setting.
std::optional<card_settings> parse_card_settings(std::string_view text, std::string* error);
std::string format_card_settings(const card_settings& settings);
