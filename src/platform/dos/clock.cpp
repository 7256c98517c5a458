// The time of day from the BIOS tick count at 0040:006Ch (the 8253's channel 0 at 18.2 Hz,
// counted by the timer interrupt), and 1 ms waits (INT 15h AH=86h).
#include "platform/dos/dos_runtime.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t bios_ticks = 0x46C;
constexpr uint32_t timer_hz = 1193182;
// Half of the counter's period in mode 3, where it counts down by two, twice per tick.
constexpr uint32_t half_tick_ms = 27;

uint32_t stalled_tick = 0xFFFFFFFFu;
uint16_t last_count = 0;
uint32_t stalled_ms = 0;

bool interrupts_enabled()
{
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0" : "=r"(flags));
    return flags & interrupt_flag;
}

uint16_t latched_count()
{
    port_out(0x43, 0x00);
    const uint8_t low = port_in(0x40);
    const uint8_t high = port_in(0x40);
    return static_cast<uint16_t>(low | high << 8);
}

}  // namespace

// The card's interrupt handler reads the clock too, so no DOS call here. With interrupts
// off the tick stands still; the counter's wrap-arounds are counted instead, so a time
// limit taken with interrupts off still runs out.
void read_clock(uint32_t* seconds, uint16_t* milliseconds)
{
    const uint32_t ticks = peek32(bios_ticks);
    if (!interrupts_enabled()) {
        const uint16_t count = latched_count();
        if (ticks == stalled_tick && count > last_count)
            stalled_ms += half_tick_ms;
        stalled_tick = ticks;
        last_count = count;
    } else {
        stalled_tick = 0xFFFFFFFFu;
    }
    const uint64_t ms = static_cast<uint64_t>(ticks) * 65536u * 1000u / timer_hz + stalled_ms;
    const uint32_t rounded = static_cast<uint32_t>(ms - ms % 10);
    *seconds = rounded / 1000;
    *milliseconds = static_cast<uint16_t>(rounded % 1000);
}

void wait_1ms()
{
    dos_registers r = dos_call_registers(0x8600);
    r.ecx = 0;
    r.edx = 1000;
    dos_int_15(&r);
    if (!(r.flags & carry_flag))
        return;
    // No wait service: spin on the counter for 1,193 of its clocks (it counts by two).
    uint16_t before = latched_count();
    uint32_t passed = 0;
    while (passed < 2 * 1193) {
        const uint16_t now = latched_count();
        passed += static_cast<uint16_t>(before - now);
        before = now;
    }
}
