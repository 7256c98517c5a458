// DOS's drive, environment and CD-ROM extension services.
#include <cstring>

#include "platform/dos/dos_runtime.h"
#include "platform/platform.h"

namespace {

// Values handed out by get_environment are copied here and stay for the whole run.
char value_store[2048];
uint32_t store_used = 0;

}  // namespace

uint8_t current_drive()
{
    dos_registers r = dos_call_registers(0x1900);
    dos_int_21(&r);
    return static_cast<uint8_t>(r.eax);
}

cdrom_answer cdrom_drive_check(uint16_t drive)
{
    dos_registers r = dos_call_registers(0x150B);
    r.ecx = drive;
    dos_int_2f(&r);
    return {static_cast<uint16_t>(r.eax), static_cast<uint16_t>(r.ebx)};
}

// The environment block: NAME=VALUE strings, each ended by 0, the block by an empty one.
// It is 32 KiB at most.
const char* get_environment(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const uint16_t segment = peek16(psp_segment * 16u + 0x2C);
    if (segment == 0)
        return nullptr;
    const uint32_t block = segment * 16u;
    const uint32_t name_length = static_cast<uint32_t>(std::strlen(name));
    uint32_t at = 0;
    while (at < 0x8000 && peek8(block + at) != 0) {
        uint32_t i = 0;
        while (i < name_length && peek8(block + at + i) == static_cast<uint8_t>(name[i]))
            ++i;
        const bool match = i == name_length && peek8(block + at + i) == '=';
        uint32_t end = at;
        while (end < 0x8000 && peek8(block + end) != 0)
            ++end;
        if (match) {
            const uint32_t start = at + name_length + 1;
            const uint32_t length = end - start;
            if (store_used + length + 1 > sizeof value_store)
                return nullptr;
            char* value = value_store + store_used;
            for (uint32_t k = 0; k < length; ++k)
                value[k] = static_cast<char>(peek8(block + start + k));
            value[length] = 0;
            store_used += length + 1;
            return value;
        }
        at = end + 1;
    }
    return nullptr;
}
