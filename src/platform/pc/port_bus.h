// The I/O port bus: each port address belongs to at most one device.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class port_device {
public:
    virtual ~port_device() = default;
    virtual uint8_t read(uint16_t port) = 0;
    virtual void write(uint16_t port, uint8_t value) = 0;
};

class port_bus {
public:
    // Gives ports first..last to `device`; a later claim of the same port wins.
    void attach(uint16_t first, uint16_t last, port_device* device);
    // An unclaimed port floats high: reads give FFh and writes are lost.
    uint8_t read(uint16_t port);
    void write(uint16_t port, uint8_t value);
    // Each access to an unclaimed port is written to `trace` as a line, while it is set:
    // what a program looks for that the machine does not have.
    void set_trace(std::FILE* trace) { trace_ = trace; }

    static constexpr uint8_t floating_bus = 0xFF;

private:
    struct claim {
        uint16_t first;
        uint16_t last;
        port_device* device;
    };
    port_device* owner(uint16_t port) const;
    std::vector<claim> claims_;
    std::FILE* trace_ = nullptr;
};
