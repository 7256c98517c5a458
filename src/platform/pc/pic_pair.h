// The AT's two 8259A interrupt controllers: the master at 20h/21h with lines 0-7, the
// slave at A0h/A1h with lines 8-15, its output wired to the master's line 2. Both run as
// the BIOS leaves them: fully nested, fixed priority (line 0 highest), edge triggered,
// vectors 08h-0Fh and 70h-77h. Initialisation words are not modelled.
#pragma once

#include <cstdint>

#include "platform/pc/port_bus.h"

class pic_chip {
public:
    explicit pic_chip(uint8_t boot_mask) : mask(boot_mask) {}

    // The line this chip would interrupt for now, or -1: the highest-priority unmasked
    // request, provided no line of equal or higher priority is in service.
    int deliverable(uint8_t extra_request = 0) const;
    void end_of_interrupt();  // non-specific: the highest in-service line
    void specific_end_of_interrupt(int line);

    uint8_t request = 0;
    uint8_t mask;
    uint8_t in_service = 0;
    bool read_in_service = false;  // OCW3: what a read of the command port gives
};

class pic_pair : public port_device {
public:
    static constexpr uint8_t master_boot_mask = 0xB8;
    // The BIOS leaves line 9 open on the slave: cards built for the PC's line 2 raise line
    // 9 on an AT, and its vector 71h handler passes them on to vector 0Ah.
    static constexpr uint8_t slave_boot_mask = 0x8D;
    static constexpr uint8_t master_vector_base = 0x08;
    static constexpr uint8_t slave_vector_base = 0x70;
    static constexpr int cascade_line = 2;

    static constexpr uint16_t master_command = 0x20;
    static constexpr uint16_t master_data = 0x21;
    static constexpr uint16_t slave_command = 0xA0;
    static constexpr uint16_t slave_data = 0xA1;
    // Command port bytes: bit 4 marks ICW1, bit 3 OCW3 (else OCW2, its command in bits 7-5).
    static constexpr uint8_t icw1_bit = 0x10;
    static constexpr uint8_t ocw3_bit = 0x08;
    static constexpr uint8_t ocw3_choose_register = 0x02;
    static constexpr uint8_t ocw3_in_service = 0x01;
    static constexpr uint8_t ocw2_end_of_interrupt = 0b001;
    static constexpr uint8_t ocw2_specific_end_of_interrupt = 0b011;

    // A device's rising edge on line 0..15. The bus pin of line 2 is wired to slave line
    // 1 (line 9) on an AT, since master line 2 carries the cascade.
    void raise_line(int line);

    // The CPU's acknowledge cycle: moves the interrupt to be served from request to in
    // service and gives its vector, or -1 when nothing is deliverable.
    int acknowledge();

    uint8_t read(uint16_t port) override;
    void write(uint16_t port, uint8_t value) override;

    const pic_chip& master() const { return master_; }
    const pic_chip& slave() const { return slave_; }
    // The master's requests as its pins see them, with the slave's output on line 2.
    uint8_t master_request() const;

private:
    static void write_chip(pic_chip& chip, bool command_port, uint8_t value);
    uint8_t cascade_bit() const;

    pic_chip master_{master_boot_mask};
    pic_chip slave_{slave_boot_mask};
};
