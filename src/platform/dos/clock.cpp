// The time of day from the BIOS tick count at 0040:006Ch, which the timer interrupt (IRQ 0)
// counts once a period of the 8253's channel 0 (65,536 clocks of 1,193,182 Hz, 54.9 ms),
// refined by the channel's count within the period: the clock moves in steps of 10 ms,
// and a 1 ms wait spins on the same count.
#include "platform/dos/dos_runtime.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t bios_ticks = 0x46C;
constexpr uint32_t ticks_per_day = 0x1800B0;  // where the BIOS count returns to 0 at midnight
constexpr uint32_t timer_hz = 1193182;
constexpr uint32_t clocks_per_ms = timer_hz / 1000;

constexpr uint16_t pit_channel_0 = 0x40;
constexpr uint16_t pit_command = 0x43;
// The 8254's read-back command: the status byte and the count of channel 0, latched at
// one instant. The status gives the OUT pin and the counting mode.
constexpr uint8_t read_back_channel_0 = 0xC2;
constexpr uint8_t status_out_high = 0x80;
constexpr uint8_t status_square_wave = 0x06;  // mode 3 (as the BIOS sets it) or 7

constexpr uint16_t pic_command = 0x20;
constexpr uint8_t read_request_register = 0x0A;  // OCW3: the next read of 20h gives the IRR

uint16_t save_flags_and_disable()
{
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0\n\tcli" : "=r"(flags) : : "memory");
    return flags;
}

void restore_flags(uint16_t flags)
{
    asm volatile("pushw %0\n\tpopfw" : : "r"(flags) : "memory", "cc");
}

bool timer_request_pending()
{
    raw_port_out(pic_command, read_request_register);
    return raw_port_in(pic_command) & 1;
}

// One consistent reading, taken with interrupts off.
struct timer_reading {
    uint32_t ticks;
    bool pending;       // IRQ 0 raised and not yet served: the BIOS count is one behind
    uint16_t position;  // clocks into the period, 0..65535
};

timer_reading read_timer()
{
    timer_reading reading;
    bool pending_after;
    do {
        reading.pending = timer_request_pending();
        reading.ticks = peek32(bios_ticks);
        raw_port_out(pit_command, read_back_channel_0);
        const uint8_t status = raw_port_in(pit_channel_0);
        const uint8_t low = raw_port_in(pit_channel_0);
        const uint8_t high = raw_port_in(pit_channel_0);
        const uint16_t count = static_cast<uint16_t>(low | high << 8);
        // In mode 3 the count runs down by two from 65,536 (read as 0) twice a period,
        // OUT high for the first half; in mode 2 it runs down by one, once.
        const uint16_t down = static_cast<uint16_t>(0u - count);
        if ((status & status_square_wave) == status_square_wave)
            reading.position =
                static_cast<uint16_t>((down >> 1) + ((status & status_out_high) ? 0u : 0x8000u));
        else
            reading.position = down;
        // A period that ends between the two tests leaves the count and the request in
        // disagreement: read again. So does a count of 0, which the 8254 shows as a half
        // begins and some emulators as it ends.
        pending_after = timer_request_pending();
        if (count == 0)
            pending_after = !reading.pending;
    } while (pending_after != reading.pending);
    return reading;
}

struct clock_state {
    bool started = false;
    uint32_t last_ticks = 0;
    uint32_t days = 0;
    uint32_t lost_periods = 0;  // periods whose interrupt the BIOS missed (interrupts off)
    uint16_t last_position = 0;
    uint64_t last_clocks = 0;
    bool ms_started = false;
    uint64_t ms_clocks = 0;     // the clocks `ms` was last brought up to
    uint32_t ms = 0;            // whole milliseconds, wrapping
    uint32_t ms_remainder = 0;  // thousandths of a clock past `ms`, below timer_hz
    uint64_t wait_end = 0;
};
clock_state state;

// 8253 clocks, never going back. The BIOS count stands still while interrupts are off and
// keeps only one missed interrupt; with interrupts off the count's wrap-arounds since the
// last reading are counted instead (the card's handler and the DSP handshakes read the
// clock often), and periods found missing that way are kept for later readings.
uint64_t timer_clocks()
{
    const uint16_t flags = save_flags_and_disable();
    const timer_reading now = read_timer();
    restore_flags(flags);
    if (state.started && now.ticks < state.last_ticks)
        ++state.days;
    state.last_ticks = now.ticks;
    const uint32_t periods =
        state.days * ticks_per_day + now.ticks + (now.pending ? 1 : 0) + state.lost_periods;
    uint64_t clocks = static_cast<uint64_t>(periods) << 16 | now.position;
    if (state.started) {
        if (!(flags & interrupt_flag)) {
            const uint64_t by_count =
                state.last_clocks + static_cast<uint16_t>(now.position - state.last_position);
            if (clocks < by_count) {
                state.lost_periods += static_cast<uint32_t>((by_count - clocks) >> 16);
                clocks = by_count;
            }
        } else if (clocks < state.last_clocks) {
            clocks = state.last_clocks;
        }
    }
    state.started = true;
    state.last_position = now.position;
    state.last_clocks = clocks;
    return clocks;
}

}  // namespace

// The card's interrupt handler reads the clock too, so no DOS call here.
uint32_t clock_fine_ms()
{
    const uint64_t clocks = timer_clocks();
    // Thousandths of a clock: 32 bits hold 3.5 s of them; the first reading and longer
    // gaps take the long way.
    const uint64_t passed = clocks - state.ms_clocks;
    if (state.ms_started && passed < 4000000u) {
        const uint32_t thousandths = static_cast<uint32_t>(passed) * 1000u + state.ms_remainder;
        state.ms += thousandths / timer_hz;
        state.ms_remainder = thousandths % timer_hz;
    } else {
        const uint64_t thousandths = passed * 1000u + state.ms_remainder;
        state.ms += static_cast<uint32_t>(thousandths / timer_hz);
        state.ms_remainder = static_cast<uint32_t>(thousandths % timer_hz);
        state.ms_started = true;
    }
    state.ms_clocks = clocks;
    return state.ms;
}

void read_clock(uint32_t* seconds, uint16_t* milliseconds)
{
    const uint32_t ms = clock_fine_ms();
    const uint32_t rounded = ms - ms % 10;
    *seconds = rounded / 1000;
    *milliseconds = static_cast<uint16_t>(rounded % 1000);
}

// A wait that begins within a millisecond of the last one's end keeps that one's beat, so
// that the caller's loop around them adds nothing: n waits in a row take n ms.
void wait_1ms()
{
    uint64_t start = timer_clocks();
    if (start - state.wait_end < clocks_per_ms)
        start = state.wait_end;
    state.wait_end = start + clocks_per_ms;
    while (timer_clocks() < state.wait_end) {
    }
}
