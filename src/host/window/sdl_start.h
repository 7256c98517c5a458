// Starting a part of SDL the way the host wants it.
#pragma once

#include <SDL.h>

#include <string>

// Initialises the subsystems in `flags` (SDL_INIT_VIDEO, SDL_INIT_AUDIO); false with SDL's
// reason when that fails. SDL installs no signal handlers of its own: the host restores
// the terminal on SIGINT and SIGTERM and ends, where SDL would only post a quit event.
bool sdl_start(Uint32 flags, std::string* reason);
