// TRELUMO.EXE: no test hooks.
#include "platform/dos/test_hooks.h"

void hooks_start() {}
void console_call_begins(bool) {}
void feed_due_keys() {}
void video_mode_changing(uint8_t) {}
void port_written(uint16_t, uint8_t) {}
