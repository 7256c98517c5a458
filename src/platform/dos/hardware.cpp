// Ports, the interrupt flag, and the vector table (INT 21h AH=35h/25h). A handler the
// program installs runs behind one of the entry stubs of start.S; a vector the program
// only saves and puts back is handed out as a token that stands for its far address.
#include "platform/dos/dos_runtime.h"
#include "platform/dos/test_hooks.h"
#include "platform/dos/vectors.h"
#include "platform/platform.h"

extern "C" {
interrupt_handler dos_handlers[8];
void dos_isr_0();
void dos_isr_1();
void dos_isr_2();
void dos_isr_3();
void dos_isr_4();
void dos_isr_5();
void dos_isr_6();
void dos_isr_7();
extern char dos_vector_tokens[64];
extern uint16_t data_segment;  // in the code segment
}

namespace {

constexpr int slot_count = 8;
void (*const stubs[slot_count])() = {dos_isr_0, dos_isr_1, dos_isr_2, dos_isr_3,
                                     dos_isr_4, dos_isr_5, dos_isr_6, dos_isr_7};
int slot_vector[slot_count] = {-1, -1, -1, -1, -1, -1, -1, -1};

constexpr int token_count = 64;
uint32_t token_address[token_count];  // segment << 16 | offset
int tokens_used = 0;

uint16_t code_segment()
{
    uint16_t cs;
    asm volatile("movw %%cs, %0" : "=r"(cs));
    return cs;
}

uint32_t stub_offset(int slot) { return reinterpret_cast<uint32_t>(stubs[slot]); }

void write_vector(uint8_t number, uint32_t address)
{
    dos_registers r = dos_call_registers(0x2500 | number);
    r.ds = static_cast<uint16_t>(address >> 16);
    r.edx = address & 0xFFFF;
    dos_int_21(&r);
}

}  // namespace

uint32_t read_vector(uint8_t number)
{
    dos_registers r = dos_call_registers(0x3500 | number);
    dos_int_21(&r);
    return static_cast<uint32_t>(r.es) << 16 | (r.ebx & 0xFFFF);
}

uint8_t port_in(uint16_t port) { return raw_port_in(port); }

void port_out(uint16_t port, uint8_t value)
{
    port_written(port, value);
    raw_port_out(port, value);
}

void interrupts_off() { asm volatile("cli" ::: "memory"); }
void interrupts_on() { asm volatile("sti" ::: "memory"); }

interrupt_handler get_vector(uint8_t number)
{
    const uint32_t address = read_vector(number);
    if (address >> 16 == code_segment())
        for (int slot = 0; slot < slot_count; ++slot)
            if (slot_vector[slot] == number && (address & 0xFFFF) == stub_offset(slot))
                return dos_handlers[slot];
    int token = 0;
    while (token < tokens_used && token_address[token] != address)
        ++token;
    if (token == tokens_used) {
        if (tokens_used == token_count)
            return nullptr;
        token_address[tokens_used++] = address;
    }
    return reinterpret_cast<interrupt_handler>(dos_vector_tokens + token);
}

void set_vector(uint8_t number, interrupt_handler handler)
{
    const char* code = reinterpret_cast<const char*>(handler);
    int slot = 0;
    while (slot < slot_count && slot_vector[slot] != number)
        ++slot;
    if (code >= dos_vector_tokens && code < dos_vector_tokens + tokens_used) {
        if (slot < slot_count)
            slot_vector[slot] = -1;
        write_vector(number, token_address[code - dos_vector_tokens]);
        return;
    }
    if (handler == nullptr)
        return;
    if (slot == slot_count) {
        slot = 0;
        while (slot < slot_count && slot_vector[slot] != -1)
            ++slot;
        if (slot == slot_count)
            return;
    }
    interrupts_off_keeping_flag guard;
    dos_handlers[slot] = handler;
    slot_vector[slot] = number;
    write_vector(number, static_cast<uint32_t>(code_segment()) << 16 | stub_offset(slot));
}
