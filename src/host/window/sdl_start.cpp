#include "host/window/sdl_start.h"

bool sdl_start(Uint32 flags, std::string* reason)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, "TRELUMO");
    if (SDL_InitSubSystem(flags) == 0)
        return true;
    *reason = SDL_GetError();
    if (reason->empty())
        *reason = "SDL could not start";
    return false;
}
