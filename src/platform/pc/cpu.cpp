#include "platform/pc/cpu.h"

#include "platform/pc/machine_state.h"

void poll_point(pc_machine& m)
{
    for (clocked_device* device : m.clocked_devices)
        device->run_until(m.clock.now_us());
    if (m.interrupt_nesting == 0) {
        m.deliveries_left = max_deliveries_per_poll;
        for (machine_observer* observer : m.observers)
            observer->poll();
    }

    while (m.deliveries_left > 0) {
        if (!m.interrupt_flag || m.interrupt_nesting >= max_interrupt_nesting)
            return;
        const int vector = m.pic.acknowledge();
        if (vector < 0)
            return;
        --m.deliveries_left;
        m.interrupt_flag = false;
        ++m.interrupt_nesting;
        if (interrupt_handler handler = m.vectors.get(static_cast<uint8_t>(vector)))
            handler();
        --m.interrupt_nesting;
        m.interrupt_flag = true;
    }
}
