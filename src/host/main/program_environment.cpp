#include "host/main/program_environment.h"

std::vector<std::pair<std::string, std::string>> program_environment(
    const std::optional<card_settings>& card, const char* host_blaster)
{
    if (host_blaster != nullptr)
        return {{"BLASTER", host_blaster}};
    if (card)
        return {{"BLASTER", format_card_settings(*card) + " T4"}};
    return {};
}
