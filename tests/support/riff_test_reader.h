// A small RIFF reader of its own for checking what the writer produced: it walks the bytes
// with plain arithmetic and records every chunk's offset, size and body, and every fault of
// structure it meets (a size running past its parent, a pad byte that is not zero).
// Its little-endian readers (le16, le32, le) are the tests' one reader of such fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace riff_test {

using byte_block = std::vector<uint8_t>;

inline uint32_t le32(const byte_block& data, size_t at)
{
    return uint32_t(data.at(at)) | uint32_t(data.at(at + 1)) << 8 |
           uint32_t(data.at(at + 2)) << 16 | uint32_t(data.at(at + 3)) << 24;
}

inline uint16_t le16(const byte_block& data, size_t at)
{
    return uint16_t(data.at(at) | data.at(at + 1) << 8);
}

// A little-endian field of 1, 2 or 4 bytes.
inline uint32_t le(const byte_block& data, size_t at, unsigned width)
{
    return width == 4 ? le32(data, at) : width == 2 ? le16(data, at) : data.at(at);
}

inline std::string text4(const byte_block& data, size_t at)
{
    return std::string(data.begin() + long(at), data.begin() + long(at) + 4);
}

struct parsed_chunk {
    std::string id;
    uint32_t size = 0;
    size_t offset = 0;      // of the chunk's header in the file
    std::string list_type;  // for "RIFF" and "LIST"
    byte_block body;        // chunks only
    std::vector<parsed_chunk> children;

    bool is_list() const { return id == "RIFF" || id == "LIST"; }
    // The children's ids, list types shown as "LIST:type".
    std::vector<std::string> child_names() const
    {
        std::vector<std::string> names;
        for (const parsed_chunk& c : children)
            names.push_back(c.is_list() ? c.id + ":" + c.list_type : c.id);
        return names;
    }
    const parsed_chunk* child(const std::string& name) const
    {
        for (const parsed_chunk& c : children)
            if (c.id == name || (c.is_list() && c.list_type == name))
                return &c;
        return nullptr;
    }
};

struct parsed_file {
    parsed_chunk root;
    std::vector<std::string> faults;
};

namespace detail {

inline void walk(const byte_block& data, size_t begin, size_t end, std::vector<parsed_chunk>& out,
                 std::vector<std::string>& faults)
{
    size_t at = begin;
    while (at < end) {
        if (end - at < 8) {
            faults.push_back("stray " + std::to_string(end - at) + " bytes at " +
                             std::to_string(at));
            return;
        }
        parsed_chunk c;
        c.offset = at;
        c.id = text4(data, at);
        c.size = le32(data, at + 4);
        size_t body = at + 8;
        if (c.size > end - body) {
            faults.push_back("'" + c.id + "' at " + std::to_string(at) + " runs past its parent");
            return;
        }
        if (c.is_list()) {
            if (c.size < 4) {
                faults.push_back("list at " + std::to_string(at) + " too small for its type");
                return;
            }
            c.list_type = text4(data, body);
            walk(data, body + 4, body + c.size, c.children, faults);
        } else {
            c.body.assign(data.begin() + long(body), data.begin() + long(body + c.size));
        }
        at = body + c.size;
        if (c.size % 2) {
            if (at >= end) {
                faults.push_back("'" + c.id + "' at " + std::to_string(c.offset) +
                                 " has no pad byte");
            } else {
                if (data[at] != 0)
                    faults.push_back("'" + c.id + "' at " + std::to_string(c.offset) +
                                     " has a nonzero pad byte");
                ++at;
            }
        }
        out.push_back(std::move(c));
    }
}

}  // namespace detail

// Reads a whole file: one top-level chunk that must cover the data exactly.
inline parsed_file parse(const byte_block& data)
{
    parsed_file file;
    std::vector<parsed_chunk> top;
    detail::walk(data, 0, data.size(), top, file.faults);
    if (top.size() != 1)
        file.faults.push_back(std::to_string(top.size()) + " top-level chunks instead of 1");
    if (!top.empty())
        file.root = std::move(top.front());
    return file;
}

}  // namespace riff_test
