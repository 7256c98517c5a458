// Runs the trelumo binary as a user would and collects what it wrote and how it ended.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "test_files.h"

struct player_run {
    std::string standard_output;
    std::string standard_error;
    int exit_code = -1;  // -1 when it did not exit normally
    bool timed_out = false;
};

struct player_options {
    std::vector<std::string> arguments;              // host options, movie and its options
    std::map<std::string, std::string> environment;  // added to (or replacing in) ours
    std::vector<std::string> unset_environment;      // removed from ours
    std::string standard_input;                      // fed, then closed
    double timeout_seconds = 60;
    unsigned long file_size_limit = 0;      // bytes a file may grow to (ulimit -f); 0: none
    unsigned long address_space_limit = 0;  // bytes of memory it may map (ulimit -v); 0: none
    std::string working_folder;             // where it starts; empty: ours
    int send_signal = 0;                    // sent to the child once, after...
    double signal_after_seconds = 0;        // ...this long; 0: no signal
};

player_run run_player(const player_options& options);
// The trelumo binary's path, for a test that starts it through another program.
std::string player_binary();
// Any program, found on PATH when `program` has no slash.
player_run run_program(const std::string& program, const player_options& options);
// Whether a program is on PATH.
bool program_available(const std::string& program);
