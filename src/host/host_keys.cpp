#include "host/host_keys.h"

#include "host/front_end.h"

namespace {

// How long a key wait sleeps on the window before it looks at the terminal again.
constexpr int window_wait_with_terminal_ms = 40;
constexpr int window_wait_ms = 500;

}  // namespace

std::optional<key_press> host_key_source::ready_key(const key_moment&)
{
    if (screen_->has_keys()) {
        if (std::optional<key_press> key = screen_->next_key())
            return key;
        if (!terminal_.is_terminal())
            return std::nullopt;
    }
    return terminal_.next(0);
}

key_press host_key_source::wait_key()
{
    for (;;) {
        if (screen_->has_keys()) {
            if (std::optional<key_press> key = screen_->next_key())
                return *key;
            if (terminal_.is_terminal()) {
                if (std::optional<key_press> key = terminal_.next(0))
                    return *key;
                screen_->wait_events(window_wait_with_terminal_ms);
            } else {
                screen_->wait_events(window_wait_ms);
            }
            continue;
        }
        if (terminal_.ended())
            return enter_key;
        if (std::optional<key_press> key = terminal_.next(screen_->refresh_interval_ms()))
            return *key;
        screen_->refresh();
    }
}
