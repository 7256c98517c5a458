#include "platform/pc/vectors.h"

namespace {

void return_at_once() {}

}  // namespace

vector_table::vector_table(const bios_line_handlers& bios)
{
    entries_.fill(return_at_once);
    for (int n = 0x08; n <= 0x0F; ++n)
        entries_[n] = bios.master_line;
    for (int n = 0x70; n <= 0x77; ++n)
        entries_[n] = bios.slave_line;
    entries_[0x71] = bios.line9;
    boot_ = entries_;
}

std::vector<uint8_t> vector_table::changed_since_boot() const
{
    std::vector<uint8_t> changed;
    for (int n = 0; n < 256; ++n)
        if (entries_[n] != boot_[n])
            changed.push_back(static_cast<uint8_t>(n));
    return changed;
}
