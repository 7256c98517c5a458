// The I/O port bus: each port address belongs to at most one device.
#pragma once

#include <cstdint>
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

private:
    struct claim {
        uint16_t first;
        uint16_t last;
        port_device* device;
    };
    port_device* owner(uint16_t port) const;
    std::vector<claim> claims_;
};
