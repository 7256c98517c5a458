// The user's terminal, changed while the player runs and put back on every way out:
// process_exit, exit(), and the signals that end or stop the process.
#pragma once

#include <csignal>

// Keys byte by byte without echo, Ctrl-C and Ctrl-Z as bytes rather than signals, Enter
// as CR; output is processed as before, so the player's line feeds still start a line.
// False, changing nothing, when `fd` is not a terminal.
bool terminal_raw_input(int fd);

// The alternate screen, cleared, with the cursor hidden; and back to the normal screen
// with the cursor shown.
void terminal_enter_alternate_screen(int fd);
void terminal_leave_alternate_screen();
bool terminal_in_alternate_screen();
// Counts the times the alternate screen was entered anew behind the player's back (after
// the process was stopped and continued), when what was drawn there is gone.
int terminal_screen_renewals();

// Undoes all of the above that is in force. Safe in a signal handler and when repeated.
void terminal_restore();

// terminal_restore at exit(); SIGTSTP stops the process with the terminal put back, and
// SIGCONT takes the player's settings up again. The signals that end the process put it
// back too (host/main/ending_signals.h).
void terminal_install_restore();

// The signals whose handlers change the terminal, to be blocked in each of those handlers so
// that none is interrupted halfway by another.
void add_terminal_signals(sigset_t* mask);
