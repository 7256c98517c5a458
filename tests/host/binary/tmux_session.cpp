/*
 * Runs a program in a detached tmux server and looks at it from outside through further tmux
 * commands. The constructor starts the server; after that each call is a tmux process of its own,
 * which finds the same server by the name in socket_. Queries return what tmux prints, and the
 * destructor kills the server together with the program in it.
 */
#include "tmux_session.h"

#include <unistd.h>

#include "child_process.h"

// The process id keeps test processes that run side by side on separate servers. Two sessions
// alive in one process would share a name, and the first destructor would end both.
tmux_session::tmux_session(int columns, int rows, const std::vector<std::string>& command)
    : socket_("trelumo-test-" + std::to_string(getpid()))
{
    // The terminal a user of a colour terminal has; the player never sees a desktop here.
    std::vector<std::string> argv{"tmux",
                                  "-L",
                                  socket_,
                                  "-f",
                                  "/dev/null",
                                  "new-session",
                                  "-d",
                                  "-x",
                                  std::to_string(columns),
                                  "-y",
                                  std::to_string(rows),
                                  "env",
                                  "-u",
                                  "DISPLAY",
                                  "-u",
                                  "WAYLAND_DISPLAY",
                                  "-u",
                                  "SDL_VIDEODRIVER",
                                  "TERM=xterm-256color"};
    // The command follows env's options, so env starts it with the changed environment.
    argv.insert(argv.end(), command.begin(), command.end());
    // With -d tmux returns as soon as the session exists, so 0 says that it was created, not that
    // the program is still running.
    started_ = run_command(argv).exit_code == 0;
}

tmux_session::~tmux_session() { run_command({"tmux", "-L", socket_, "kill-server"}); }

std::string tmux_session::screen() const
{
    return run_command({"tmux", "-L", socket_, "capture-pane", "-p", "-J"}).output;
}

std::string tmux_session::screen_with_colours() const
{
    return run_command({"tmux", "-L", socket_, "capture-pane", "-p", "-e", "-J"}).output;
}

std::string tmux_session::ask(const std::string& format) const
{
    std::string answer =
        run_command({"tmux", "-L", socket_, "display-message", "-p", format}).output;
    // tmux ends its answer with a newline; without this, "1\n" would not equal the "1" the callers
    // compare with.
    while (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    return answer;
}

bool tmux_session::alternate_screen() const { return ask("#{alternate_on}") == "1"; }
bool tmux_session::cursor_visible() const { return ask("#{cursor_flag}") == "1"; }

int tmux_session::pane_pid() const
{
    const std::string pid = ask("#{pane_pid}");
    // No answer, as when the server is gone, gives -1; std::stoi would throw on an empty string.
    return pid.empty() ? -1 : std::stoi(pid);
}

void tmux_session::send_keys(const std::vector<std::string>& keys) const
{
    std::vector<std::string> argv{"tmux", "-L", socket_, "send-keys"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    run_command(argv);
}
