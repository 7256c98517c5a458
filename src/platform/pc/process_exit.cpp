// The one way out of the program.
#include <cstdio>
#include <cstdlib>

#include "platform/pc/machine_state.h"
#include "platform/platform.h"

void process_exit(int code)
{
    pc_machine& m = pc();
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
