/* A shared module as another player leaves it: its entry points are there, its module
 * interface is not this player's. Built twice: with STALE_VERSION as a module of another
 * interface version, without it as one whose front-end table changed without a new
 * version. In C, as every module's side of the interface can be. */
#include "host/front_ends/front_end_module.h"

const module_abi* trelumo_module_abi(void)
{
    static const module_abi ours = TRELUMO_MODULE_ABI_OF_THIS_BUILD;
    static module_abi theirs;
    theirs = ours;
#ifdef STALE_VERSION
    theirs.version += 1;
#else
    theirs.front_end_size += (uint32_t)sizeof(void*);
#endif
    return &theirs;
}
