// Where the keys typed at the player's terminal come from.
#pragma once

#include <optional>
#include <string>

#include "host/terminal/terminal_keys.h"

// Whether `path` opens the process's standard input: one of its names, or the same file.
bool is_standard_input(const std::string& path);

// Standard input, raw when it is a terminal. When the movie itself is standard input its
// bytes are never keys: the controlling terminal then, raw, when there is one, or else a
// stream that has ended (every key wait gets Enter).
terminal_key_reader open_key_input(const std::optional<std::string>& movie);
