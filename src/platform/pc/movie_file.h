// The movie file's host side. The machine owns every open movie file, so that the process
// exit closes what the player left open, as DOS closes a program's handles.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "platform/pc/clock.h"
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

// The movie files the program holds open. A pointer that is not one of them (one closed
// already, say) reads as nothing, seeks nowhere and is at no end.
class open_movie_files {
public:
    // The served movie in place of the host file when `path` is its name; nullptr when
    // neither can be opened.
    movie_file* open(const char* path, const std::optional<served_movie>& served);
    // The bytes read; what is read costs its drive time on `clock`.
    uint32_t read(movie_file* file, void* destination, uint32_t count, virtual_clock& clock);
    void seek(movie_file* file, uint32_t forward);
    bool at_end(const movie_file* file) const;
    void close(const movie_file* file);

private:
    bool holds(const movie_file* file) const;

    std::vector<std::unique_ptr<movie_file>> files_;
};
