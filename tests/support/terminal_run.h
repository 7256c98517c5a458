// Running a program with a pseudo-terminal as its standard streams, as on a user's terminal.
#pragma once

#include <string>
#include <vector>

struct terminal_run {
    std::string output;  // standard output and standard error, as the terminal got them
    int exit_code = -1;
};

// `argv` (a path first) on an 80 x 24 terminal in raw mode, so that line ends reach the
// output as they were written; read until the program closes its side.
terminal_run run_on_a_terminal(const std::vector<std::string>& argv);
