// A RIFF reader for files of any origin: the tree of chunks and lists over the file's bytes,
// each node bounded by its parent, so that no size, however wrong, leads a read outside the
// data. What had to be cut to fit is noted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "make_movie/bytes.h"

namespace make_movie::rewrap_detail {

struct read_node {
    fourcc id;
    // "RIFF" and "LIST" nodes only.
    fourcc list_type;
    bool is_list = false;
    // The size field as written, and where the body lies in the file after any cut.
    uint32_t declared_size = 0;
    size_t body_offset = 0;
    size_t body_size = 0;
    size_t header_offset = 0;
    std::vector<read_node> children;

    const read_node* child(fourcc chunk_or_list_type) const;
};

struct read_file {
    // The top-level chunks: "RIFF" 'AVI ', then any "RIFF" 'AVIX' extensions.
    std::vector<read_node> top;
    std::vector<std::string> notes;
};

read_file read_riff(const bytes& data);

// The same over a file of `size` bytes read through `read_at`, which fills `count` bytes
// from `offset` (always inside the file) and returns false when it cannot.
using read_at = std::function<bool(size_t offset, uint8_t* to, size_t count)>;
read_file read_riff(size_t size, const read_at& read);

}  // namespace make_movie::rewrap_detail
