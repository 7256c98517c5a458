// --rewrap in the page: the page's movie served as the interleaved copy make_movie rewrap
// would write, made a record at a time by the same code as the desktop player's --rewrap.
//
// The copy reads the movie where its chunks lie, in any order, and reports a movie it
// refuses by an exception. Under the page a read of the Blob waits for the browser, which
// the module does by unwinding its stack to the page; that cannot pass the frames that
// catch an exception, so the movie is read into memory once, whole, before the copy is
// made. (The plain player reads the Blob a window at a time.)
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

// `name`: the movie's name as the player is given it; `size`: the page's movie's size.
page_rewrap_opening open_page_rewrapped(const std::string& name, uint64_t size);
