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

#include "avi_writer/bytes.h"

namespace avi_writer::rewrap_detail {

struct read_node {
    fourcc id;
    // "RIFF" and "LIST" nodes only.
    fourcc list_type;
    bool is_list = false;
    // The size field as written, and where the body lies in the file after any cut.
    uint32_t declared_size = 0;
    uint64_t body_offset = 0;
    uint64_t body_size = 0;
    uint64_t header_offset = 0;
    std::vector<read_node> children;

    const read_node* child(fourcc chunk_or_list_type) const;
};

struct read_file {
    // The top-level chunks: "RIFF" 'AVI ', then any "RIFF" 'AVIX' extensions.
    std::vector<read_node> top;
    std::vector<std::string> notes;
};

// Fills `count` bytes from `offset` (always inside the file); false when it cannot.
using read_at = std::function<bool(uint64_t offset, uint8_t* to, size_t count)>;

// The tree over a file of `size` bytes read through `read`. The data lists ('movi') are
// left unentered, their children to be walked one at a time (movi_walk); of the rest, the
// first max_nodes chunks in file order are kept and the others passed over with a note, so
// that the tree is small whatever the file holds.
read_file read_riff(uint64_t size, const read_at& read);
constexpr size_t max_nodes = 65536;

// "'name'", unprintable bytes shown as '?'.
std::string quoted(fourcc id);

}  // namespace avi_writer::rewrap_detail
