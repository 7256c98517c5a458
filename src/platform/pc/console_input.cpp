#include "platform/pc/console_input.h"

#include "platform/pc/machine_state.h"
#include "platform/pc/process_exit.h"

namespace {

// A full buffer of breaks is the most one key test can meet.
constexpr size_t max_breaks_per_call = bios_keyboard::capacity + 1;

key_moment console_call_moment(const pc_machine& m) { return {m.console_calls, m.clock.now_ms()}; }

// Every console input call counts, and in mode 13h it is a moment to capture the screen.
void begin_console_call(pc_machine& m)
{
    ++m.console_calls;
    if (m.video_mode == 0x13)
        m.capture_screen();
}

bool is_break_key(const key_press& key) { return key.ctrl_break || key.ascii == 0x03; }

// DOS calls interrupt 23h; the handler's zero result asks DOS to end the program, which it
// does with return code 0.
void run_break_handler(pc_machine& m)
{
    m.in_break_handler = true;
    const int resume = m.break_handler();
    m.in_break_handler = false;
    if (resume == 0)
        end_program(m, 0);
}

uint8_t key_code(const key_press& key) { return key.ctrl_break ? 0 : key.ascii; }

}  // namespace

int console_key_test(pc_machine& m)
{
    begin_console_call(m);
    m.keyboard.collect(console_call_moment(m));
    for (size_t breaks = 0; breaks < max_breaks_per_call; ++breaks) {
        if (m.break_handler == nullptr || m.in_break_handler || m.keyboard.empty() ||
            !is_break_key(m.keyboard.head()))
            break;
        m.keyboard.drop_head();
        run_break_handler(m);
        m.keyboard.collect(console_call_moment(m));
    }
    return m.keyboard.empty() ? 0 : 1;
}

uint8_t console_key_wait(pc_machine& m)
{
    begin_console_call(m);
    return key_code(m.keyboard.wait());
}
