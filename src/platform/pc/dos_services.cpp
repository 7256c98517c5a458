#include "platform/pc/dos_services.h"

#include "platform/pc/machine_config.h"

namespace {

// The signature the CD-ROM extensions leave in BX when they are installed.
constexpr uint16_t cdrom_extensions_signature = 0xADAD;

}  // namespace

cdrom_answer dos_cdrom_drive_check(const machine_config& config, uint16_t drive)
{
    if (!config.cdrom_drive)
        return {0, 0};
    const bool is_cdrom = drive == static_cast<uint16_t>(*config.cdrom_drive - 'A');
    return {static_cast<uint16_t>(is_cdrom ? 1 : 0), cdrom_extensions_signature};
}

const char* dos_environment_value(const machine_config& config, const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const auto& [variable, value] : config.environment)
        if (variable == name)
            return value.c_str();
    return nullptr;
}
