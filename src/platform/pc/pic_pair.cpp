#include "platform/pc/pic_pair.h"

#include <bit>

int pic_chip::deliverable(uint8_t extra_request) const
{
    const uint8_t wanted = static_cast<uint8_t>((request | extra_request) & ~mask);
    if (wanted == 0)
        return -1;
    const int line = std::countr_zero(wanted);
    const uint8_t same_or_higher = static_cast<uint8_t>((2u << line) - 1);
    return (in_service & same_or_higher) == 0 ? line : -1;
}

void pic_chip::end_of_interrupt()
{
    if (in_service != 0)
        in_service = static_cast<uint8_t>(in_service & (in_service - 1));
}

void pic_chip::specific_end_of_interrupt(int line)
{
    in_service = static_cast<uint8_t>(in_service & ~(1u << line));
}

uint8_t pic_pair::cascade_bit() const
{
    return slave_.deliverable() >= 0 ? uint8_t{1} << cascade_line : 0;
}

uint8_t pic_pair::master_request() const
{
    return static_cast<uint8_t>(master_.request | cascade_bit());
}

void pic_pair::raise_line(int line)
{
    if (line == cascade_line)
        line = 9;
    if (line >= 0 && line < 8)
        master_.request |= static_cast<uint8_t>(1u << line);
    else if (line >= 8 && line < 16)
        slave_.request |= static_cast<uint8_t>(1u << (line - 8));
}

int pic_pair::acknowledge()
{
    const int line = master_.deliverable(cascade_bit());
    if (line < 0)
        return -1;
    master_.in_service |= static_cast<uint8_t>(1u << line);
    if (line != cascade_line) {
        master_.request &= static_cast<uint8_t>(~(1u << line));
        return master_vector_base + line;
    }
    const int slave_line = slave_.deliverable();
    slave_.in_service |= static_cast<uint8_t>(1u << slave_line);
    slave_.request &= static_cast<uint8_t>(~(1u << slave_line));
    return slave_vector_base + slave_line;
}

void pic_pair::write_chip(pic_chip& chip, bool command_port, uint8_t value)
{
    if (!command_port) {
        chip.mask = value;
        return;
    }
    if (value & icw1_bit)
        return;  // ICW1: the BIOS's initialisation stands
    if (value & ocw3_bit) {
        // OCW3: bit 1 enables the choice of register in bit 0 (1 = in service).
        if (value & ocw3_choose_register)
            chip.read_in_service = (value & ocw3_in_service) != 0;
        return;
    }
    // OCW2: bits 7-5 are the command; 001 non-specific EOI, 011 specific EOI. The
    // rotation commands are not used with fixed priority.
    switch (value >> 5) {
    case ocw2_end_of_interrupt:
        chip.end_of_interrupt();
        break;
    case ocw2_specific_end_of_interrupt:
        chip.specific_end_of_interrupt(value & 0x07);
        break;
    default:
        break;
    }
}

uint8_t pic_pair::read(uint16_t port)
{
    switch (port) {
    case master_command:
        return master_.read_in_service ? master_.in_service : master_request();
    case master_data:
        return master_.mask;
    case slave_command:
        return slave_.read_in_service ? slave_.in_service : slave_.request;
    default:
        return slave_.mask;
    }
}

void pic_pair::write(uint16_t port, uint8_t value)
{
    if (port == master_command || port == master_data)
        write_chip(master_, port == master_command, value);
    else
        write_chip(slave_, port == slave_command, value);
}
