/*
 * Builds a tree of chunks, lists and raw bytes and writes it out depth first, each header ahead of
 * its body. Sizes are worked out from the children whenever they are asked for and are not stored,
 * so a tree can be changed up to the moment it is written. Both forms of output go through
 * write_to, and encoded_size must agree with it byte for byte, because a parent's size field is
 * summed from it.
 */
#include "avi_writer/riff.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace avi_writer {

namespace {

bool wants_pad(const node& n) { return n.what != node::kind::raw && n.pad && n.body_size() % 2; }

}  // namespace

// Without the check the cast would wrap, and a body of 4294967296 bytes would be written as size
// 0.
uint32_t checked_size(uint64_t size)
{
    if (size > std::numeric_limits<uint32_t>::max())
        throw std::length_error("a RIFF chunk body of " + std::to_string(size) +
                                " bytes does not fit its 32-bit size field");
    return uint32_t(size);
}

node node::with_size(uint32_t size) &&
{
    declared_size = size;
    return std::move(*this);
}

node node::without_pad() &&
{
    pad = false;
    return std::move(*this);
}

size_t node::body_size() const
{
    switch (what) {
    case kind::chunk:
    case kind::raw:
        return body.size();
    case kind::list: {
        // The 4 is the list type. Children count with header and pad, so a list of one 3-byte
        // chunk has a body of 4 + (8 + 3 + 1) = 16.
        size_t size = 4;
        for (const node& child : children)
            size += child.encoded_size();
        return size;
    }
    }
    return 0;
}

uint32_t node::size_field() const
{
    // Tests presence, not value: an override of 0 is written as 0, and an override skips the range
    // check.
    return declared_size ? *declared_size : checked_size(body_size());
}

size_t node::encoded_size() const
{
    if (what == kind::raw)
        return body.size();
    return 8 + body_size() + (wants_pad(*this) ? 1 : 0);
}

void node::append_to(bytes& out) const
{
    write_to(
        [&out](const uint8_t* data, size_t size) { out.insert(out.end(), data, data + size); });
}

void node::write_to(const byte_sink& out) const
{
    if (what == kind::raw) {
        out(body.data(), body.size());
        return;
    }
    bytes head;
    // The list type added below is the 4 bytes body_size already counts, so a list's head is 12
    // bytes and a chunk's 8.
    put_fourcc(head, id);
    put_u32(head, size_field());
    if (what == kind::list)
        put_fourcc(head, list_type);
    out(head.data(), head.size());
    if (what == kind::list) {
        for (const node& child : children)
            child.write_to(out);
    } else {
        out(body.data(), body.size());
    }
    if (wants_pad(*this)) {
        const uint8_t zero = 0;
        out(&zero, 1);
    }
}

node chunk(fourcc id, bytes body)
{
    node n;
    n.what = node::kind::chunk;
    n.id = id;
    n.body = std::move(body);
    return n;
}

node list(fourcc type, std::vector<node> children)
{
    node n;
    n.what = node::kind::list;
    n.id = "LIST";
    n.list_type = type;
    n.children = std::move(children);
    return n;
}

node raw(bytes data)
{
    node n;
    n.what = node::kind::raw;
    n.body = std::move(data);
    return n;
}

node riff(fourcc form, std::vector<node> children)
{
    node n = list(form, std::move(children));
    // Set after list(), which fills in "LIST".
    n.id = "RIFF";
    // Nothing follows the file's own chunk, so an odd one (trailing garbage) is left as it is.
    n.pad = false;
    return n;
}

node junk(size_t size) { return chunk("JUNK", bytes(size, 0)); }

bytes to_bytes(const node& n)
{
    bytes out;
    out.reserve(n.encoded_size());
    n.append_to(out);
    return out;
}

const node* find(const node& root, fourcc id)
{
    if (root.what != node::kind::raw &&
        (root.id == id || (root.what == node::kind::list && root.list_type == id)))
        return &root;
    for (const node& child : root.children)
        if (const node* hit = find(child, id))
            return hit;
    return nullptr;
}

// as_const picks the const overload; without it this would call itself forever. Casting const away
// is valid because `root` came in non-const.
node* find(node& root, fourcc id) { return const_cast<node*>(find(std::as_const(root), id)); }

}  // namespace avi_writer
