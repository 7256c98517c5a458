// The host's main: options, the machine, the front end and the recorder, then the player.
#pragma once

using program_entry = void (*)(int argc, char** argv);

// Runs the player `entry` on a booted machine as the command line asks. Returns only for
// --version (0) and for a bad command line (2); every other way out is process_exit.
int host_main(int argc, char** argv, program_entry entry);
