// The user's terminal, changed while the player runs and put back on every way out:
// process_exit, exit(), and the signals that end or stop the process.
#pragma once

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

// terminal_restore at exit() and on SIGINT, SIGTERM, SIGHUP, SIGQUIT and the signals of a
// crash, after which the process dies by the signal as it would have; SIGTSTP stops it
// with the terminal put back, and SIGCONT takes the player's settings up again. The crash
// handler runs on an alternate signal stack (a stack overflow still restores) and then
// hands the signal to the action installed before it (a sanitizer's report) or the default.
void terminal_install_restore();
