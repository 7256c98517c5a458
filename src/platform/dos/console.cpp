// DOS console output: handles 1 and 2 (INT 21h AH=40h), single characters (AH=02h) and
// the BIOS cursor (INT 10h AH=02h). In mode 13h DOS has the BIOS draw the text.
#include "platform/dos/dos_runtime.h"
#include "platform/platform.h"

namespace {

constexpr int text_columns = 40;
constexpr int text_rows = 25;
// One DOS write moves at most this much, so DS:DX stays inside one segment.
constexpr uint32_t largest_write = 0x8000;

}  // namespace

void console_write(int handle, const char* text, uint32_t length)
{
    if (text == nullptr || (handle != 1 && handle != 2))
        return;
    while (length > 0) {
        const uint32_t part = length < largest_write ? length : largest_write;
        dos_registers r = dos_call_registers(0x4000);
        r.ebx = static_cast<uint32_t>(handle);
        r.ecx = part;
        point_ds_dx(&r, text);
        dos_int_21(&r);
        if ((r.flags & carry_flag) || r.eax == 0)
            return;
        text += r.eax & 0xFFFF;
        length -= r.eax & 0xFFFF;
    }
}

void text_cursor(int column, int row)
{
    if (column < 1 || column > text_columns || row < 1 || row > text_rows)
        return;
    dos_registers r = dos_call_registers(0x0200);
    r.ebx = 0;
    r.edx = static_cast<uint32_t>((row - 1) << 8 | (column - 1));
    dos_int_10(&r);
}

void emit_char(uint8_t c)
{
    dos_registers r = dos_call_registers(0x0200);
    r.edx = c;
    dos_int_21(&r);
}
