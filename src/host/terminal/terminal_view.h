// The terminal view: mode 13h drawn with character cells in the terminal's alternate
// screen while the program is in mode 13h; the normal screen keeps the text-mode lines.
#pragma once

#include <memory>

#include "host/front_ends/front_end.h"
#include "host/front_ends/front_end_module.h"

// Draws `host`'s screen to the terminal on `fd`, which must be one.
std::unique_ptr<front_end> open_terminal_view(const front_end_host& host, int fd);
