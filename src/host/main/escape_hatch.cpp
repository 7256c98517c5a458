#include "host/main/escape_hatch.h"

#include <chrono>
#include <csignal>

#include "host/main/ending_signals.h"
#include "host/terminal/terminal_state.h"
#include "platform/platform.h"

namespace {

// Two break keys this close together are the user insisting.
constexpr long long break_pair_ms = 1000;
constexpr int ctrl_c_exit = 128 + SIGINT;

volatile sig_atomic_t pending_signal = 0;
volatile sig_atomic_t armed = 0;
bool had_break_key = false;
long long last_break_key_ms = 0;

long long now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void on_signal(int signal_number)
{
    if (armed && pending_signal == 0) {
        pending_signal = signal_number;
        return;
    }
    end_by_signal(signal_number);
}

}  // namespace

void escape_hatch_install()
{
    armed = 1;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        add_terminal_signals(&action.sa_mask);
        sigaction(signal_number, &action, nullptr);
    }
}

void escape_hatch_disarm() { armed = 0; }

void escape_hatch_check()
{
    if (armed && pending_signal != 0) {
        armed = 0;
        process_exit(128 + pending_signal);
    }
}

void escape_hatch_break_key()
{
    const long long now = now_ms();
    if (armed && had_break_key && now - last_break_key_ms <= break_pair_ms) {
        armed = 0;
        process_exit(ctrl_c_exit);
    }
    had_break_key = true;
    last_break_key_ms = now;
}
