// The host's hints after the program has ended: one line each on standard error, only
// when they apply, from the host's own look at the movie (never from the program's output,
// which stays as it is).
#pragma once

#include <string>
#include <vector>

#include "host/movie/movie_look.h"

struct hint_context {
    std::string movie;  // the path as the program was given it
    int exit_code = 0;
    bool info_only = false;  // the program only reported on the movie (-info)
    bool rewrapped = false;  // the program read the interleaved copy (--rewrap)
};

std::vector<std::string> movie_hints(const movie_look& look, const hint_context& context);
