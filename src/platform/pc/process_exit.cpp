#include "platform/pc/process_exit.h"

#include <cstdio>
#include <cstdlib>

#include "platform/pc/machine_state.h"

void end_program(pc_machine& m, int code)
{
    // A shutdown step that itself ends the program must not run the shutdown again.
    if (!m.exiting) {
        m.exiting = true;
        for (const auto& step : m.shutdown_steps)
            step(code);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    if (m.exit_hook) {
        const auto hook = m.exit_hook;
        hook(code);
    }
    std::exit(code);
}
