// --rewrap in the page: the page's movie served as the interleaved copy make_movie rewrap
// would write, made a record at a time by the same code as the desktop player's --rewrap,
// from the movie read where its chunks lie, a window at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/served_movie.h"

struct page_rewrap_opening {
    std::shared_ptr<movie_source> source;  // none when refused
    std::string refusal;
    std::vector<std::string> warnings;
};

// `name`: the movie's name as the player is given it; `movie`: the page's movie.
page_rewrap_opening open_page_rewrapped(const std::string& name,
                                        std::shared_ptr<movie_source> movie);
