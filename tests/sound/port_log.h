// A device that stands on given ports in place of the real ones and logs every access.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/pc/machine_state.h"

struct port_log : port_device {
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    uint8_t read_value = 0;

    uint8_t read(uint16_t) override { return read_value; }
    void write(uint16_t port, uint8_t value) override { writes.emplace_back(port, value); }

    void stand_on(uint16_t first, uint16_t last) { pc().bus.attach(first, last, this); }
};
