// trelumo-terminal.so: the terminal view.
#include "host/front_ends/front_end_module.h"
#include "host/front_ends/front_end_tables.h"
#include "host/terminal/terminal_view.h"

extern "C" {

const module_abi* trelumo_module_abi(void)
{
    static const module_abi abi = TRELUMO_MODULE_ABI_OF_THIS_BUILD;
    return &abi;
}

int trelumo_open_terminal_view(const front_end_host* host, int fd, front_end_table* opened,
                               module_reason*)
{
    fill_front_end_table(open_terminal_view(*host, fd), opened);
    return 1;
}
}
