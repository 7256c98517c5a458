// The VGA's DAC: 256 colour registers of three 6-bit values, red, green, blue.
#pragma once

#include <array>
#include <cstdint>

class vga_dac {
public:
    static constexpr int registers = 256;

    // Registers first..first+count-1, stopping at the last register; each value keeps its
    // low six bits, as the DAC's registers are six bits wide.
    void load_block(uint32_t first, uint32_t count, const uint8_t* rgb6);
    const std::array<uint8_t, registers * 3>& values() const { return values_; }

private:
    std::array<uint8_t, registers * 3> values_{};
};
