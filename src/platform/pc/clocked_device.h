// A device that does work as time passes (a DSP taking its DMA bytes, say). Poll points
// bring every such device up to the machine's clock before interrupts are looked at.
#pragma once

#include <cstdint>

class clocked_device {
public:
    static constexpr uint64_t no_event = UINT64_MAX;

    virtual ~clocked_device() = default;
    virtual void run_until(uint64_t now_us) = 0;
    // The next instant at which the device will raise an interrupt line if nothing changes
    // meanwhile, or `no_event`. An early answer costs only a poll point with nothing to do.
    virtual uint64_t next_event_us() const { return no_event; }
};
