// The player's keyboard on this host.
#pragma once

#include <chrono>
#include <deque>
#include <optional>

#include "host/terminal/terminal_keys.h"
#include "platform/pc/key_source.h"
#include "platform/pc/machine.h"

class front_end;

// While the window is open its keys, and standard input's as well when that is a terminal
// (the user may type Ctrl-C where the player was started); standard input alone otherwise.
// Every Ctrl-C and Ctrl-Break the user types is shown to the escape hatch as it is read;
// as an observer of the machine's poll points the source looks at its devices now and then
// between the program's own requests, so that those keys reach the hatch however long the
// program asks for none.
class host_key_source : public key_source, public machine_observer {
public:
    host_key_source(front_end* screen, terminal_key_reader terminal)
        : screen_(screen), terminal_(terminal)
    {
    }

    std::optional<key_press> ready_key(const key_moment& now) override;
    key_press wait_key() override;

    void poll() override;

private:
    // Takes what the window and a terminal hold now into the source's own queue, in order,
    // for the program's next requests (a pipe's keys are left for those requests).
    void watch();

    std::optional<key_press> window_key();
    std::optional<key_press> terminal_key(int timeout_ms);
    std::optional<key_press> held_key();

    front_end* screen_;
    terminal_key_reader terminal_;
    std::deque<key_press> held_;
    std::chrono::steady_clock::time_point next_look_{};
};
