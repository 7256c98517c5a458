// The host's way out of a run the program does not end itself: the program sees Ctrl-C
// and Ctrl-Break only when it asks for keys, and a long walk over a huge file asks for
// none. A second Ctrl-C or Ctrl-Break from the user within a second, or SIGINT, SIGTERM or
// SIGHUP from outside, ends the run at the next poll point through process_exit (window,
// terminal, sound device and recording shut down as at any end) with exit code 128 + the
// signal's number, 130 for the keys. The first key still goes to the program.
#pragma once

#include "platform/pc/machine.h"

// Takes over SIGINT, SIGTERM and SIGHUP. A second signal before the first has been acted
// on, or one during the shutdown, ends the process at once by the signal, with the terminal
// put back and the partial files removed (end_by_signal).
void escape_hatch_install();
// From the first shutdown step on, nothing more is started by the hatch.
void escape_hatch_disarm();
// Ends the run if a signal has asked for it.
void escape_hatch_check();
// A Ctrl-C or Ctrl-Break the user typed (in the terminal or the window) has just been read.
void escape_hatch_break_key();

// At the machine's poll points: acts on a signal. The keys the user types reach the hatch
// as the host's key source reads them (host_keys.h), which looks at its devices at poll
// points too.
class escape_hatch_watch : public machine_observer {
public:
    void poll() override { escape_hatch_check(); }
};
