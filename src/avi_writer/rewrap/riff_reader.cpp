/*
 * Turns a file's bytes into a tree of nodes by recursive descent. Each step reads an 8-byte
 * header, settles how much of the body lies inside its parent, and descends into lists other than
 * 'movi'; bodies stay in the file as offsets and sizes. The notes and the count of nodes still
 * allowed are passed by reference through the recursion, so the limit holds for the whole tree
 * rather than for each list.
 */
#include "riff_reader.h"

#include <algorithm>

namespace avi_writer::rewrap_detail {

namespace {

bool is_list_id(fourcc id) { return id == fourcc("RIFF") || id == fourcc("LIST"); }

std::string name_of(fourcc id)
{
    std::string text;
    for (uint8_t c : id.code)
        text += c >= 0x20 && c < 0x7F ? char(c) : '?';
    return text;
}

// Nesting deeper than an AVI file ever goes (RIFF, movi, rec) is not followed further.
constexpr int max_depth = 8;

uint32_t le32(const uint8_t* p)
{
    // Each byte is widened before its shift, so a high top byte cannot overflow a signed int.
    // Bytes 10 02 00 00 (hex) give 0x210, or 528.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void read_bytes(const read_at& read, uint64_t at, uint8_t* to, size_t count)
{
    if (!read(at, to, count))
        throw std::invalid_argument("the file cannot be read at offset " + std::to_string(at));
}

}  // namespace

// Built a piece at a time: GCC 12 warns, wrongly, of overlapping copies in an inlined
// "'" + std::string.
std::string quoted(fourcc id)
{
    std::string text(1, '\'');
    text += name_of(id);
    text += '\'';
    return text;
}

namespace {

void read_children(const read_at& data, uint64_t begin, uint64_t end, int depth,
                   std::vector<read_node>& out, std::vector<std::string>& notes, size_t& left)
{
    // `at` stays at or below `end`, since a step that reaches or passes it returns; otherwise the
    // unsigned `end - at` would wrap.
    uint64_t at = begin;
    while (end - at >= 8) {
        if (left == 0) {
            notes.push_back("more than " + std::to_string(max_nodes) +
                            " chunks outside the data lists: those from offset " +
                            std::to_string(at) + " on passed over");
            // SIZE_MAX marks the note as given: the callers up the recursion see it and return
            // without adding their own.
            left = SIZE_MAX;
        }
        if (left == SIZE_MAX)
            return;
        --left;
        read_node n;
        n.header_offset = at;
        uint8_t head[8];
        read_bytes(data, at, head, 8);
        n.id = fourcc(head[0], head[1], head[2], head[3]);
        n.declared_size = le32(head + 4);
        n.body_offset = at + 8;
        const uint64_t room = end - n.body_offset;
        n.body_size = n.declared_size;
        if (n.declared_size > room) {
            notes.push_back(quoted(n.id) + " at offset " + std::to_string(at) + " claims " +
                            std::to_string(n.declared_size) + " bytes, " + std::to_string(room) +
                            " are there: cut to fit");
            n.body_size = room;
        }
        // A writer that could not go back to fill in a list's size leaves it 0: the list
        // runs to the end of what holds it.
        if (is_list_id(n.id) && n.declared_size < 4 && room >= 4) {
            notes.push_back(quoted(n.id) + " at offset " + std::to_string(at) +
                            " has no size: taken to run to " + "the end of what holds it");
            // Sizes 1 to 3 are treated like 0, as none of them can hold the 4-byte list type.
            n.body_size = room;
        }
        n.is_list = is_list_id(n.id) && n.body_size >= 4;
        if (n.is_list) {
            uint8_t type[4];
            read_bytes(data, n.body_offset, type, 4);
            n.list_type = fourcc(type[0], type[1], type[2], type[3]);
            if (depth < max_depth && n.list_type != fourcc("movi"))
                read_children(data, n.body_offset + 4, n.body_offset + n.body_size, depth + 1,
                              n.children, notes, left);
        }
        // Worked out before `n` is moved from. A 5-byte body at offset 20 ends at 25, and its pad
        // byte puts the next header at 26.
        const uint64_t next = n.body_offset + n.body_size + (n.body_size & 1);
        out.push_back(std::move(n));
        if (next >= end)
            return;
        at = next;
    }
    // One to seven bytes cannot hold a header. At the top level they are dropped without a note.
    if (end > at && end - at < 8 && depth > 0)
        notes.push_back(std::to_string(end - at) + " stray bytes at offset " + std::to_string(at) +
                        " passed over");
}

}  // namespace

// Looks at direct children only and returns the first match. A list answers to its type, not to
// "LIST"; the pointer lasts only as long as `children` is left unchanged.
const read_node* read_node::child(fourcc wanted) const
{
    for (const read_node& c : children)
        if (c.is_list ? c.list_type == wanted : c.id == wanted)
            return &c;
    return nullptr;
}

read_file read_riff(uint64_t size, const read_at& read)
{
    read_file file;
    size_t left = max_nodes;
    read_children(read, 0, size, 0, file.top, file.notes, left);
    return file;
}

}  // namespace avi_writer::rewrap_detail
