// --rewrap: the movie served to the program as the interleaved copy make_movie rewrap would
// write, made a record at a time as the program reads it; no file is written.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/served_movie.h"

struct rewrap_opening {
    // None when the movie is refused, and when it cannot be opened at all: the program then
    // says so itself, as it would without --rewrap.
    std::shared_ptr<movie_source> source;
    std::string refusal;                // why it is refused; empty otherwise
    std::vector<std::string> warnings;  // what the copy's sound will do wrong, if anything
};

// `poll` is called before every read of the movie (64 KiB at a time as the copy walks it),
// so that a signal asking the run to end is acted on however long a walk runs.
rewrap_opening open_rewrapped(const std::string& path, std::function<void()> poll = {});
