// Register set-up for DOS and BIOS calls, and the one way out of the program.
#include "platform/dos/dos_runtime.h"
#include "platform/platform.h"

dos_registers dos_call_registers(uint32_t eax)
{
    dos_registers r{};
    r.eax = eax;
    uint16_t ds;
    asm volatile("movw %%ds, %0" : "=r"(ds));
    r.ds = ds;
    r.es = ds;
    return r;
}

void point_ds_dx(dos_registers* r, const void* p)
{
    const uint32_t linear = linear_address(p);
    r->ds = static_cast<uint16_t>(linear >> 4);
    r->edx = linear & 15;
}

void point_es_dx(dos_registers* r, const void* p)
{
    const uint32_t linear = linear_address(p);
    r->es = static_cast<uint16_t>(linear >> 4);
    r->edx = linear & 15;
}

namespace {

constexpr int max_steps = 8;
void (*steps[max_steps])(int);
int step_count = 0;
bool exiting = false;

}  // namespace

void at_exit(void (*step)(int code))
{
    if (step_count < max_steps)
        steps[step_count++] = step;
}

void process_exit(int code)
{
    // A shut-down step that itself ends the program must not run the shut-down again.
    if (!exiting) {
        exiting = true;
        while (step_count > 0)
            steps[--step_count](code);
    }
    dos_registers r = dos_call_registers(0x4C00 | static_cast<uint8_t>(code));
    dos_int_21(&r);
    for (;;) {
    }
}
