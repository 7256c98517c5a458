// A terminal of the test's own: a tmux server on a socket of its own, one window of a
// fixed size running one program.
#pragma once

#include <string>
#include <vector>

class tmux_session {
public:
    tmux_session(int columns, int rows, const std::vector<std::string>& command);
    ~tmux_session();
    tmux_session(const tmux_session&) = delete;
    tmux_session& operator=(const tmux_session&) = delete;

    bool started() const { return started_; }
    // The visible screen, wrapped lines joined.
    std::string screen() const;
    // The same with the colours, as escape sequences.
    std::string screen_with_colours() const;
    bool alternate_screen() const;
    bool cursor_visible() const;
    // The pane's process (the program run in it).
    int pane_pid() const;
    // The pane's terminal device (/dev/pts/N).
    std::string pane_tty() const { return ask("#{pane_tty}"); }
    // tmux key names ("Escape", "C-c") or text.
    void send_keys(const std::vector<std::string>& keys) const;

private:
    std::string ask(const std::string& format) const;
    std::string socket_;
    bool started_ = false;
};
