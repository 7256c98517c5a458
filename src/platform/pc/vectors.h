// The real-mode interrupt vector table, as the BIOS leaves it at boot.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

// The BIOS's handlers of the hardware lines.
struct bios_line_handlers {
    interrupt_handler master_line;  // vectors 08h-0Fh
    interrupt_handler slave_line;   // vectors 70h-77h
    interrupt_handler line9;        // vector 71h, in place of the slave's handler
};

class vector_table {
public:
    // The hardware lines hold the BIOS's handlers; every other entry a handler that
    // returns at once.
    explicit vector_table(const bios_line_handlers& bios);

    interrupt_handler get(uint8_t number) const { return entries_[number]; }
    void set(uint8_t number, interrupt_handler handler) { entries_[number] = handler; }
    // Vector numbers whose entry is not the one it held at boot, ascending.
    std::vector<uint8_t> changed_since_boot() const;

private:
    std::array<interrupt_handler, 256> entries_;
    std::array<interrupt_handler, 256> boot_;
};
