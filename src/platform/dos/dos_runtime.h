// The machine-level glue of the DOS build (start.S): software-interrupt calls, the data
// group's base and the program segment prefix.
#pragma once

#include <cstdint>

struct dos_registers {
    uint32_t eax, ebx, ecx, edx, esi, edi, ebp;
    uint16_t ds, es;
    uint16_t flags;
};
static_assert(sizeof(dos_registers) == 36);

constexpr uint16_t carry_flag = 0x0001;
constexpr uint16_t zero_flag = 0x0040;
constexpr uint16_t interrupt_flag = 0x0200;

extern "C" {
void dos_int_10(dos_registers* r);
void dos_int_15(dos_registers* r);
void dos_int_16(dos_registers* r);
void dos_int_21(dos_registers* r);
void dos_int_2f(dos_registers* r);

extern uint32_t data_base;  // linear address of DS:0
extern uint16_t psp_segment;
}

// Registers for a call: DS and ES on the data group, the rest 0.
dos_registers dos_call_registers(uint32_t eax);

// A program pointer (an offset from the data group) as a linear address, and back.
inline uint32_t linear_address(const void* p) { return data_base + reinterpret_cast<uint32_t>(p); }
inline uint8_t* linear_pointer(uint32_t linear)
{
    return reinterpret_cast<uint8_t*>(linear - data_base);
}

// Points DS (or ES) and the 16-bit offset register at the bytes at p.
void point_ds_dx(dos_registers* r, const void* p);
void point_es_dx(dos_registers* r, const void* p);

// Bytes at a linear address (through FS with base 0), for what lies below the data group:
// the PSP, the environment, the BIOS data area.
inline uint8_t peek8(uint32_t linear)
{
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(uint16_t{0}), "r"(linear)
                 : "memory");
    return value;
}
inline uint16_t peek16(uint32_t linear)
{
    return static_cast<uint16_t>(peek8(linear) | (peek8(linear + 1) << 8));
}
inline uint32_t peek32(uint32_t linear)
{
    uint32_t value;
    asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(uint16_t{0}), "r"(linear)
                 : "memory");
    return value;
}

// The port accesses themselves. port_in and port_out add the test hooks' view of the
// ports written; the clock reads the timer and the interrupt controller without it.
inline uint8_t raw_port_in(uint16_t port)
{
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}
inline void raw_port_out(uint16_t port, uint8_t value)
{
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

// The clock behind read_clock, in whole milliseconds (wrapping), before its rounding to 10.
uint32_t clock_fine_ms();

// Paragraphs the far heap has handed out.
extern uint32_t far_heap_paragraphs;

// Shut-down steps run by process_exit, newest first.
void at_exit(void (*step)(int code));
