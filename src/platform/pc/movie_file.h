// The movie file's host side. The machine owns every open movie file, so that the process
// exit closes what the player left open, as DOS closes a program's handles.
#pragma once

#include <cstdio>
#include <memory>

struct movie_file {
    struct closer {
        void operator()(std::FILE* stream) const { std::fclose(stream); }
    };
    std::unique_ptr<std::FILE, closer> stream;
    bool at_end = false;
    // Set once a seek has failed (a pipe): later seeks read and drop at once.
    bool unseekable = false;
};
