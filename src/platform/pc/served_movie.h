// A movie the host serves on the virtual drive in place of the file of that name: an
// interleaved copy made as it is read, say. The program opens, reads and seeks it as any
// movie file, under the movie's own name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class movie_source {
public:
    virtual ~movie_source() = default;
    virtual uint64_t size() const = 0;
    // Up to `count` bytes from `offset`; fewer only at the end.
    virtual size_t read_at(uint64_t offset, void* to, size_t count) = 0;
};

struct served_movie {
    // The name the program opens it by, exactly as it is given.
    std::string path;
    std::shared_ptr<movie_source> source;
};
