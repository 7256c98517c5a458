// The DOS build's own use of the vector table.
#pragma once

#include <cstdint>

// The far address (segment << 16 | offset) in a vector.
uint32_t read_vector(uint8_t number);

// Interrupts off for a scope, the flag put back as it was.
struct interrupts_off_keeping_flag {
    uint16_t flags;
    interrupts_off_keeping_flag()
    {
        asm volatile("pushfw\n\tpopw %0\n\tcli" : "=r"(flags)::"memory");
    }
    ~interrupts_off_keeping_flag()
    {
        asm volatile("pushw %0\n\tpopfw" : : "r"(flags) : "memory", "cc");
    }
};
