// DOS console output: handles 1 and 2 to the host's streams, or drawn by the BIOS in mode
// 13h, and the line the program's text leaves open on the host.
#pragma once

#include <cstdint>

struct pc_machine;
class bios_text;

// Handles other than 1 and 2, and no text, write nothing.
void console_write_text(pc_machine& m, int handle, const char* text, uint32_t length);
// One byte to standard output, whatever the mode.
void console_write_char(pc_machine& m, uint8_t c);
// A 1-based column and row; a position off the 40 x 25 grid is ignored.
void console_move_cursor(bios_text& text, int column, int row);

// Ends the line the program's text left open on the host's streams.
void console_end_open_line(pc_machine& m);
// The same, only when that line stands on a terminal.
void console_end_open_line_on_terminal(pc_machine& m);
