// Keys and breaks. The BIOS answers Ctrl-Break by calling INT 1Bh and leaving 0000h in
// the key buffer; DOS calls INT 23h for a Ctrl-C it meets, but not every DOS does so from
// its key test (INT 21h AH=0Bh). So the key test looks at the buffer itself and hands
// Ctrl-C and Ctrl-Break to the program's break handler, as DOS's console calls would.
#include "platform/dos/dos_runtime.h"
#include "platform/dos/test_hooks.h"
#include "platform/dos/vectors.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t ctrl_break_vector = 0x1B;
constexpr uint8_t break_vector = 0x23;
constexpr int max_breaks_per_call = 17;  // a full BIOS buffer and one more

int (*break_handler)() = nullptr;
volatile bool break_pending = false;
bool in_break_handler = false;
interrupt_handler saved_ctrl_break = nullptr;
interrupt_handler saved_break = nullptr;
bool saved_checking_valid = false;
uint8_t saved_checking = 0;

void run_break_handler()
{
    in_break_handler = true;
    const int resume = break_handler();
    in_break_handler = false;
    if (resume == 0)
        process_exit(0);
}

void on_ctrl_break_interrupt() { break_pending = true; }

// DOS met a Ctrl-C itself (interrupt 23h); returning resumes the interrupted call.
void on_break_interrupt()
{
    if (!in_break_handler)
        run_break_handler();
}

// The key at the head of the BIOS buffer, or -1 when it is empty (INT 16h AH=01h).
int32_t peek_key()
{
    dos_registers r = dos_call_registers(0x0100);
    dos_int_16(&r);
    return (r.flags & zero_flag) ? -1 : static_cast<int32_t>(r.eax & 0xFFFF);
}

uint16_t take_key()
{
    dos_registers r = dos_call_registers(0x0000);
    dos_int_16(&r);
    return static_cast<uint16_t>(r.eax);
}

void restore_break_state(int)
{
    set_vector(ctrl_break_vector, saved_ctrl_break);
    set_vector(break_vector, saved_break);
    if (saved_checking_valid) {
        dos_registers r = dos_call_registers(0x3301);
        r.edx = saved_checking;
        dos_int_21(&r);
    }
}

}  // namespace

int key_waiting()
{
    console_call_begins(false);
    for (int breaks = 0; breaks < max_breaks_per_call; ++breaks) {
        if (break_handler == nullptr || in_break_handler)
            break;
        const int32_t key = peek_key();
        const bool ctrl_c = key >= 0 && (key & 0xFF) == 0x03;
        const bool ctrl_break = key == 0 || break_pending;
        if (!ctrl_c && !ctrl_break)
            break;
        break_pending = false;
        if (key == 0 || ctrl_c)
            take_key();
        run_break_handler();
        feed_due_keys();
    }
    dos_registers r = dos_call_registers(0x0B00);
    dos_int_21(&r);
    return (r.eax & 0xFF) != 0 ? 1 : 0;
}

uint16_t wait_key_code()
{
    console_call_begins(true);
    return take_key() & 0xFF;
}

uint8_t console_read_key()
{
    console_call_begins(true);
    dos_registers r = dos_call_registers(0x0700);
    dos_int_21(&r);
    return static_cast<uint8_t>(r.eax);
}

void hook_break(int (*handler)())
{
    if (break_handler == nullptr) {
        saved_ctrl_break = get_vector(ctrl_break_vector);
        saved_break = get_vector(break_vector);
        at_exit(restore_break_state);
        set_vector(ctrl_break_vector, on_ctrl_break_interrupt);
        set_vector(break_vector, on_break_interrupt);
    }
    break_handler = handler;
}

void break_checking_off()
{
    if (!saved_checking_valid) {
        dos_registers r = dos_call_registers(0x3300);
        dos_int_21(&r);
        saved_checking = static_cast<uint8_t>(r.edx);
        saved_checking_valid = true;
    }
    dos_registers r = dos_call_registers(0x3301);
    r.edx = 0;
    dos_int_21(&r);
}
