// A device that does work as time passes (a DSP taking its DMA bytes, say). Poll points
// bring every such device up to the machine's clock before interrupts are looked at.
#pragma once

#include <cstdint>

class clocked_device {
public:
    virtual ~clocked_device() = default;
    virtual void run_until(uint64_t now_us) = 0;
};
