#include "run_player.h"

player_run run_player(const player_options& options)
{
    return run_program(TRELUMO_BINARY, options);
}

std::string player_binary() { return TRELUMO_BINARY; }
