// trelumo-terminal.so: the terminal view.
#include "host/front_ends/front_end_module.h"
#include "host/terminal/terminal_view.h"

#ifndef TRELUMO_FRONT_END_INTERFACE
#error "TRELUMO_FRONT_END_INTERFACE is set by the build"
#endif

extern "C" {

TRELUMO_MODULE_EXPORT const char* trelumo_front_end_interface()
{
    return TRELUMO_FRONT_END_INTERFACE;
}

TRELUMO_MODULE_EXPORT front_end* trelumo_open_terminal_view(const front_end_host* host, int fd,
                                                            std::string*)
{
    return open_terminal_view(*host, fd).release();
}

}
