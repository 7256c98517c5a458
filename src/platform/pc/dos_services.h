// DOS's drive, environment and CD-ROM extension services.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct machine_config;

// The program runs from C:.
inline constexpr uint8_t dos_current_drive = 2;

// The answer of the CD-ROM extensions, when the machine has them, for drive 0 (A:), 1, ...
cdrom_answer dos_cdrom_drive_check(const machine_config& config, uint16_t drive);
// The value of `name` in the program's environment, or nullptr.
const char* dos_environment_value(const machine_config& config, const char* name);
