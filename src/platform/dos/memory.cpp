// The far heap: DOS memory blocks (INT 21h AH=48h), never freed.
#include "platform/dos/dos_runtime.h"
#include "platform/platform.h"

uint32_t far_heap_paragraphs = 0;

far_pointer far_alloc(uint32_t bytes)
{
    // DOS counts paragraphs in 16 bits: a request of 1 MiB or more cannot be met.
    if (bytes == 0 || bytes > 0xFFFF0u)
        return {0, 0};
    dos_registers r = dos_call_registers(0x4800);
    r.ebx = (bytes + 15) / 16;
    dos_int_21(&r);
    if (r.flags & carry_flag)
        return {0, 0};
    far_heap_paragraphs += r.ebx & 0xFFFF;
    return {static_cast<uint16_t>(r.eax), 0};
}

uint32_t far_physical(far_pointer p) { return p.segment * 16u + p.offset; }

uint8_t* far_bytes(far_pointer p) { return linear_pointer(far_physical(p)); }
