#include "host/terminal/terminal_state.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <termios.h>
#include <unistd.h>

namespace {

// Written by the main thread before a signal can need them, read in the handlers.
volatile sig_atomic_t raw_active = 0;
volatile sig_atomic_t alternate_active = 0;
// What the player wants while it runs, taken up again after SIGCONT.
volatile sig_atomic_t raw_wanted = 0;
volatile sig_atomic_t alternate_wanted = 0;
volatile sig_atomic_t screen_renewals = 0;
int input_fd = -1;
int screen_fd = -1;
termios saved_input{};
termios raw_settings{};

constexpr char enter_alternate[] = "\x1b[?1049h\x1b[2J\x1b[H\x1b[?25l";
// CAN first: a signal may come while a picture is half written, and CAN ends whatever escape
// sequence the terminal is in the middle of, so the rest is read as meant.
constexpr char leave_alternate[] = "\x18\x1b[0m\x1b[?25h\x1b[?1049l";

void write_all(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t put = ::write(fd, bytes, length);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        bytes += put;
        length -= static_cast<size_t>(put);
    }
}

void restore_now()
{
    const int saved_errno = errno;
    if (alternate_active) {
        alternate_active = 0;
        write_all(screen_fd, leave_alternate, sizeof leave_alternate - 1);
    }
    if (raw_active) {
        raw_active = 0;
        tcsetattr(input_fd, TCSANOW, &saved_input);
    }
    errno = saved_errno;
}

void take_up_again()
{
    if (raw_wanted && !raw_active && tcsetattr(input_fd, TCSANOW, &raw_settings) == 0)
        raw_active = 1;
    if (alternate_wanted && !alternate_active) {
        write_all(screen_fd, enter_alternate, sizeof enter_alternate - 1);
        alternate_active = 1;
        screen_renewals = screen_renewals + 1;
    }
}

void on_stop(int)
{
    restore_now();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued: the shell has the terminal as it likes it; take ours up again.
    struct sigaction again {};
    again.sa_handler = on_stop;
    sigemptyset(&again.sa_mask);
    sigaction(SIGTSTP, &again, nullptr);
    take_up_again();
}

void on_continue(int) { take_up_again(); }

void install(int signal_number, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    add_terminal_signals(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

bool terminal_raw_input(int fd)
{
    if (raw_active)
        return true;
    termios settings{};
    if (!isatty(fd) || tcgetattr(fd, &settings) != 0)
        return false;
    saved_input = settings;
    input_fd = fd;
    settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT);
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    raw_settings = settings;
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        return false;
    raw_wanted = 1;
    raw_active = 1;
    return true;
}

void terminal_enter_alternate_screen(int fd)
{
    if (alternate_active)
        return;
    screen_fd = fd;
    alternate_wanted = 1;
    write_all(fd, enter_alternate, sizeof enter_alternate - 1);
    alternate_active = 1;
}

void terminal_leave_alternate_screen()
{
    alternate_wanted = 0;
    if (alternate_active) {
        alternate_active = 0;
        write_all(screen_fd, leave_alternate, sizeof leave_alternate - 1);
    }
}

bool terminal_in_alternate_screen() { return alternate_active != 0; }
int terminal_screen_renewals() { return screen_renewals; }

void terminal_restore()
{
    raw_wanted = 0;
    alternate_wanted = 0;
    restore_now();
}

void terminal_install_restore()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::atexit(terminal_restore);
    install(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
}

void add_terminal_signals(sigset_t* mask)
{
    for (int blocked : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT})
        sigaddset(mask, blocked);
}
