// The video BIOS: mode set and DAC block load.
#include "platform/dos/dos_runtime.h"
#include "platform/dos/test_hooks.h"
#include "platform/platform.h"

void set_video_mode(uint8_t mode)
{
    video_mode_changing(mode);
    dos_registers r = dos_call_registers(mode);
    dos_int_10(&r);
}

void load_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb6)
{
    if (first > 255 || count == 0)
        return;
    if (count > 256 - first)
        count = static_cast<uint16_t>(256 - first);
    dos_registers r = dos_call_registers(0x1012);
    r.ebx = first;
    r.ecx = count;
    point_es_dx(&r, rgb6);
    dos_int_10(&r);
}
