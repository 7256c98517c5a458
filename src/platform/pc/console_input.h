// DOS and BIOS console input: the key test and the key waits, each a console call.
#pragma once

#include <cstdint>

struct pc_machine;

// Nonzero when a key waits. Ctrl-Break and Ctrl-C at the head of the buffer go to the
// break handler, if one is hooked, and leave the buffer.
int console_key_test(pc_machine& m);
// The next key, waited for: its ASCII code, 0 for an extended key and for Ctrl-Break.
uint8_t console_key_wait(pc_machine& m);
