// The player's entry point, called by the host once the machine is up.
#pragma once

[[noreturn]] void program_main(int argc, char** argv);

// Puts every global of the player back to its state at program start, for a harness that
// runs the player many times in one process.
void reset_player_state();
