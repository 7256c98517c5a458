#include "host/main/host_keys.h"

#include <algorithm>
#include <chrono>

#include "host/front_ends/front_end.h"
#include "host/main/escape_hatch.h"

namespace {

// How often the devices are looked at for keys between the program's own requests.
constexpr std::chrono::milliseconds key_look_interval{20};
// How long a key wait sleeps on the window before it looks at the terminal again.
constexpr int window_wait_with_terminal_ms = 40;
// The longest a key wait sleeps before it looks whether a signal asks the run to end.
constexpr int signal_look_ms = 100;
// Keys typed faster than the program takes them; a PC's keyboard buffer holds 15 and
// beeps at the rest, this drops them.
constexpr size_t most_keys_held = 64;

bool is_break_key(const key_press& key) { return key.ascii == 0x03 || key.ctrl_break; }

}  // namespace

std::optional<key_press> host_key_source::window_key()
{
    std::optional<key_press> key = screen_->next_key();
    if (key && is_break_key(*key))
        escape_hatch_break_key();
    return key;
}

std::optional<key_press> host_key_source::terminal_key(int timeout_ms)
{
    std::optional<key_press> key = terminal_.next(timeout_ms);
    // Bytes from a pipe or a file are a script's, not the user's insisting.
    if (key && terminal_.is_terminal() && is_break_key(*key))
        escape_hatch_break_key();
    return key;
}

std::optional<key_press> host_key_source::held_key()
{
    if (held_.empty())
        return std::nullopt;
    const key_press key = held_.front();
    held_.pop_front();
    return key;
}

void host_key_source::watch()
{
    auto hold = [this](const key_press& key) {
        if (held_.size() < most_keys_held)
            held_.push_back(key);
    };
    while (std::optional<key_press> key = window_key())
        hold(*key);
    if (terminal_.is_terminal())
        while (std::optional<key_press> key = terminal_key(0))
            hold(*key);
}

void host_key_source::poll()
{
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    if (now < next_look_)
        return;
    next_look_ = now + key_look_interval;
    watch();
}

std::optional<key_press> host_key_source::ready_key(const key_moment&)
{
    if (std::optional<key_press> key = held_key())
        return key;
    if (screen_->has_keys()) {
        if (std::optional<key_press> key = window_key())
            return key;
        if (!terminal_.is_terminal())
            return std::nullopt;
    }
    return terminal_key(0);
}

key_press host_key_source::wait_key()
{
    using steady = std::chrono::steady_clock;
    steady::time_point next_refresh = steady::now();
    for (;;) {
        escape_hatch_check();
        if (std::optional<key_press> key = held_key())
            return *key;
        if (screen_->has_keys()) {
            if (std::optional<key_press> key = window_key())
                return *key;
            if (terminal_.is_terminal()) {
                if (std::optional<key_press> key = terminal_key(0))
                    return *key;
                screen_->wait_events(window_wait_with_terminal_ms);
            } else {
                screen_->wait_events(signal_look_ms);
            }
            continue;
        }
        if (terminal_.ended())
            return enter_key;
        const int interval = screen_->refresh_interval_ms();
        if (std::optional<key_press> key =
                terminal_key(interval < 0 ? signal_look_ms : std::min(interval, signal_look_ms)))
            return *key;
        if (interval >= 0 && steady::now() >= next_refresh) {
            screen_->refresh();
            next_refresh = steady::now() + std::chrono::milliseconds(interval);
        }
    }
}
