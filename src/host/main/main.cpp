#include <cstdio>
#include <new>

#include "driver/program.h"
#include "host/main/host_main.h"
#include "host/terminal/terminal_state.h"

int main(int argc, char** argv)
{
    try {
        return host_main(argc, argv, program_main);
    } catch (const std::bad_alloc&) {
        // The host's set-up, not the program: a served movie's reads that run out of memory
        // end the movie as a file cut short instead.
        terminal_restore();
        std::fputs("trelumo: there is not enough memory to go on\n", stderr);
        return 2;
    }
}
