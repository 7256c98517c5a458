// --rewrap: the movie served to the program as the interleaved copy make_movie rewrap would
// write, made a record at a time as the program reads it; no file is written.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/served_movie.h"

struct rewrap_opening {
    // None when the movie cannot be opened at all: the program then says so itself, as it
    // would without --rewrap.
    std::shared_ptr<movie_source> source;
    std::vector<std::string> warnings;  // what the copy's sound will do wrong, if anything
};

// Nothing, with the reason in `refusal`, when the movie is refused. `poll` is called before
// every read of the movie (64 KiB at a time as the copy walks it), so that a signal asking
// the run to end is acted on however long a walk runs.
std::optional<rewrap_opening> open_rewrapped(const std::string& path, std::string* refusal,
                                             std::function<void()> poll = {});
