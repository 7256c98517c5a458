#include "platform/pc/vectors.h"

#include "platform/pc/cpu.h"
#include "platform/pc/machine_state.h"

namespace {

constexpr uint8_t non_specific_eoi = 0x20;

void return_at_once() {}

void master_line_default() { port_out(0x20, non_specific_eoi); }

void slave_line_default()
{
    port_out(0xA0, non_specific_eoi);
    port_out(0x20, non_specific_eoi);
}

// Line 9 is the AT's stand-in for the bus's line 2: its BIOS handler ends the slave's
// interrupt and passes the call on to the line 2 vector, 0Ah, as on a PC/XT.
void line9_default()
{
    port_out(0xA0, non_specific_eoi);
    if (interrupt_handler line2 = pc().vectors.get(0x0A))
        line2();
}

}  // namespace

vector_table::vector_table()
{
    entries_.fill(return_at_once);
    for (int n = 0x08; n <= 0x0F; ++n)
        entries_[n] = master_line_default;
    for (int n = 0x70; n <= 0x77; ++n)
        entries_[n] = slave_line_default;
    entries_[0x71] = line9_default;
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

interrupt_handler get_vector(uint8_t number)
{
    poll_point();
    return pc().vectors.get(number);
}

void set_vector(uint8_t number, interrupt_handler handler)
{
    poll_point();
    pc().vectors.set(number, handler);
}
