// The environment the player sees: only BLASTER, as the host's own or from the card.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/card_settings.h"

// `host_blaster` is the host's BLASTER, or nullptr when it is not set. Without it the
// card's own settings are shown, as a card's set-up program writes them (type 4, a
// Sound Blaster Pro); without a card BLASTER is not set.
std::vector<std::pair<std::string, std::string>> program_environment(
    const std::optional<card_settings>& card, const char* host_blaster);
