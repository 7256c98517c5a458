// Runs the trelumo binary as a user would and collects what it wrote and how it ended.
#pragma once

#include <string>

#include "child_process.h"
#include "test_files.h"

player_run run_player(const player_options& options);
// The trelumo binary's path, for a test that starts it through another program.
std::string player_binary();
