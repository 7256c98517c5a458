// The host's hints after the program has ended: one line each on standard error, only
// when they apply, from the host's own look at the movie (never from the program's output,
// which stays as it is). A hint ends in the command that plays the file: --rewrap where its
// lossless interleaved copy is one the player plays whole, --convert for anything else
// FFmpeg reads.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/movie/movie_look.h"

struct hint_context {
    std::string movie;  // the path as the program was given it
    int exit_code = 0;
    bool info_only = false;  // the program only reported on the movie (-info)
    bool rewrapped = false;  // the program read the interleaved copy (--rewrap)
    // The program's last message, where it stopped.
    std::string last_message;
    // Whether --convert can begin on the movie; asked only when a hint would name it.
    std::function<bool()> convert_opens;
};

// The path as one word of a shell's command line: as it is, or quoted.
std::string shell_word(const std::string& path);

std::vector<std::string> movie_hints(const movie_look& look, const hint_context& context);
