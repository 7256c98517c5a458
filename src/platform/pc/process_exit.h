// The one way out of the program: the host's shutdown steps, then the exit hook or the end
// of the process.
#pragma once

struct pc_machine;

[[noreturn]] void end_program(pc_machine& m, int code);
