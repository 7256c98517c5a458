// The real-mode interrupt vector table, as the BIOS leaves it at boot.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

class vector_table {
public:
    // Every entry holds a default handler: for the hardware lines (08h-0Fh, 70h-77h) one
    // that sends the end of interrupt a BIOS sends, for all others one that returns.
    vector_table();

    interrupt_handler get(uint8_t number) const { return entries_[number]; }
    void set(uint8_t number, interrupt_handler handler) { entries_[number] = handler; }
    // Vector numbers whose entry is not the one it held at boot, ascending.
    std::vector<uint8_t> changed_since_boot() const;

private:
    std::array<interrupt_handler, 256> entries_;
    std::array<interrupt_handler, 256> boot_;
};
