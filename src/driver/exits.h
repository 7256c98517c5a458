// The two ways out of the program, the key reader and the Ctrl-Break handler.
#pragma once

#include <cstdint>

// Stops the sound if it runs, then ends the process with `code`.
[[noreturn]] void fatal_exit(int code);
// The orderly end after the last chunk, ESC or Ctrl-Break.
[[noreturn]] void finish_playback();
// Waits for a key through the BIOS; keeps its ASCII code (0 for an extended key).
int read_key();
// Interrupt 23h: records the request and lets the program go on.
int on_ctrl_break();
