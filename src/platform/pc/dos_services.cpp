// DOS's drive, environment and CD-ROM extension services.
#include <cstring>

#include "platform/pc/cpu.h"
#include "platform/pc/machine_state.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t drive_c = 2;
// The signature the CD-ROM extensions leave in BX when they are installed.
constexpr uint16_t cdrom_extensions_signature = 0xADAD;

}  // namespace

uint8_t current_drive()
{
    poll_point();
    return drive_c;
}

cdrom_answer cdrom_drive_check(uint16_t drive)
{
    poll_point();
    const machine_config& config = pc().config;
    if (!config.cdrom_drive)
        return {0, 0};
    const bool is_cdrom = drive == static_cast<uint16_t>(*config.cdrom_drive - 'A');
    return {static_cast<uint16_t>(is_cdrom ? 1 : 0), cdrom_extensions_signature};
}

const char* get_environment(const char* name)
{
    poll_point();
    if (name == nullptr)
        return nullptr;
    for (const auto& [variable, value] : pc().config.environment)
        if (variable == name)
            return value.c_str();
    return nullptr;
}
