#include "platform/pc/port_bus.h"

void port_bus::attach(uint16_t first, uint16_t last, port_device* device)
{
    claims_.push_back({first, last, device});
}

port_device* port_bus::owner(uint16_t port) const
{
    for (auto it = claims_.rbegin(); it != claims_.rend(); ++it)
        if (port >= it->first && port <= it->last)
            return it->device;
    return nullptr;
}

uint8_t port_bus::read(uint16_t port)
{
    if (port_device* device = owner(port))
        return device->read(port);
    if (trace_ != nullptr)
        std::fprintf(trace_, "port %04Xh: read, no device\n", port);
    return floating_bus;
}

void port_bus::write(uint16_t port, uint8_t value)
{
    if (port_device* device = owner(port))
        device->write(port, value);
    else if (trace_ != nullptr)
        std::fprintf(trace_, "port %04Xh: write %02Xh, no device\n", port, value);
}
