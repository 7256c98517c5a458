// The console's text mode is the host's terminal (or its standard streams).
#pragma once

// A mode set clears a PC's text screen; the host's terminal is never cleared, so a change
// to text mode ends the line the text left open instead, on the stream that holds it.
void start_fresh_host_line();
