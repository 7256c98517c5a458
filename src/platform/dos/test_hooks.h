// Where the test build (TRELTEST.EXE) looks on: start-up, console calls, mode changes and
// port writes. TRELUMO.EXE links no_test_hooks.cpp, where each does nothing.
#pragma once

#include <cstdint>

void hooks_start();
// A console input call begins (key test, key wait, console read); `waits` when it waits.
void console_call_begins(bool waits);
// Room was made in the key buffer within the same call: due keys may follow.
void feed_due_keys();
void video_mode_changing(uint8_t to);
void port_written(uint16_t port, uint8_t value);
