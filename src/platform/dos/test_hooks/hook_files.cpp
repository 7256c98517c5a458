#include "platform/dos/dos_runtime.h"
#include "platform/dos/test_hooks/hook_jobs.h"

int create_file(const char* path)
{
    dos_registers r = dos_call_registers(0x3C00);
    r.ecx = 0;
    point_ds_dx(&r, path);
    dos_int_21(&r);
    return (r.flags & carry_flag) ? -1 : static_cast<int>(r.eax & 0xFFFF);
}

void write_file(int handle, const void* bytes, uint32_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const uint32_t part = count < 0x8000 ? count : 0x8000;
        dos_registers r = dos_call_registers(0x4000);
        r.ebx = static_cast<uint32_t>(handle);
        r.ecx = part;
        point_ds_dx(&r, p);
        dos_int_21(&r);
        if ((r.flags & carry_flag) || (r.eax & 0xFFFF) != part)
            return;
        p += part;
        count -= part;
    }
}

void close_file(int handle)
{
    dos_registers r = dos_call_registers(0x3E00);
    r.ebx = static_cast<uint32_t>(handle);
    dos_int_21(&r);
}
