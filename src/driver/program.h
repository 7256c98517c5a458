// The player's entry point, called by the host once the machine is up.
#pragma once

[[noreturn]] void program_main(int argc, char** argv);
