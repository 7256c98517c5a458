// The signals whose default action ends the process. Each one puts the user's terminal
// back (raw input, the alternate screen, the hidden cursor) and removes the files the
// recording was still building (NAME.partial), and the process then dies by the signal as
// it would have. SIGINT, SIGTERM and SIGHUP are the escape hatch's (escape_hatch.h), which
// ends the run the same way when it cannot end it in order.
#pragma once

// Takes over SIGQUIT and the signals of a crash, and every other signal whose default
// action ends the process (SIGPIPE, SIGUSR1, SIGALRM, the real-time signals and the rest)
// that the process still has at its default: one it inherited as ignored, or that the host
// has set aside (the recorder ignores SIGXFSZ), stays as it is. The crash handler runs on an alternate
// signal stack (a stack overflow still restores) and then hands the signal to the action
// installed before it (a sanitizer's report) or the default.
void ending_signals_install();

// The last steps of a run that `signal_number` ends: the terminal put back, the partial
// files removed and the signal raised again with its default action, which ends the process
// as the handler returns. Safe in a signal handler, and only for one.
void end_by_signal(int signal_number);
