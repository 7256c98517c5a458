#include "platform/pc/dac.h"

void vga_dac::load_block(uint32_t first, uint32_t count, const uint8_t* rgb6)
{
    if (rgb6 == nullptr || first >= registers)
        return;
    const uint32_t end = count < registers - first ? first + count : registers;
    for (uint32_t reg = first; reg < end; ++reg)
        for (uint32_t k = 0; k < 3; ++k)
            values_[reg * 3 + k] = rgb6[(reg - first) * 3 + k] & 63;
}
