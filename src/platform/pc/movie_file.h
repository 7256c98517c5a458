// The movie file's host side. The machine owns every open movie file, so that the process
// exit closes what the player left open, as DOS closes a program's handles.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/pc/served_movie.h"

// A host file, or a movie the host serves (then `stream` is empty).
struct movie_file {
    struct closer {
        void operator()(std::FILE* stream) const { std::fclose(stream); }
    };
    // The stream's buffer, given back after the stream is closed.
    std::unique_ptr<char[]> read_buffer;
    std::unique_ptr<std::FILE, closer> stream;
    std::shared_ptr<movie_source> served;
    uint64_t served_position = 0;
    bool at_end = false;
    // Set once a seek has failed (a pipe): later seeks read and drop at once.
    bool unseekable = false;
};
