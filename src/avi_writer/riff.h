// The RIFF tree: chunks, lists and raw bytes, written out with their sizes and pad bytes.
//
// A chunk is its FOURCC, a 32-bit little-endian size counting the body only, the body, and
// one pad byte when the body is odd. A list is a chunk whose body starts with a list type;
// the RIFF header is a list with the identifier "RIFF" and the form type "AVI ". Every size
// is computed from what is written unless an override says otherwise, so that a tree can
// also describe files whose sizes lie.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "avi_writer/bytes.h"

namespace avi_writer {

// Where written bytes go, a piece at a time.
using byte_sink = std::function<void(const uint8_t* data, size_t size)>;

struct node {
    enum class kind { chunk, list, raw };

    kind what = kind::chunk;
    // The chunk's identifier; "LIST" or "RIFF" (or anything else) for a list.
    fourcc id;
    // Lists only: the type that opens the list's body ("hdrl", "movi", "rec ", "AVI ").
    fourcc list_type;
    // Chunks: the body. Raw nodes: the bytes written verbatim, with no header and no pad.
    bytes body;
    // Lists only.
    std::vector<node> children;
    // The size field written instead of the true body length.
    std::optional<uint32_t> declared_size;
    // Whether an odd body (the bytes actually written, whatever the size field says) is
    // followed by a zero pad byte.
    bool pad = true;

    // Modifiers for building in one expression: chunk("strh", b).with_size(64).
    node with_size(uint32_t size) &&;
    node without_pad() &&;

    // The body length as written (list type and children included), before any pad byte.
    size_t body_size() const;
    // The size field that is written.
    uint32_t size_field() const;
    // The bytes the node takes in the file: header, body and pad byte.
    size_t encoded_size() const;
    void append_to(bytes& out) const;
    // The same bytes handed to `out` in pieces, a chunk's body as it lies.
    void write_to(const byte_sink& out) const;
};

node chunk(fourcc id, bytes body);
node list(fourcc type, std::vector<node> children);
node raw(bytes data);
// The file's outermost list; unlike other lists it gets no pad byte by default.
node riff(fourcc form, std::vector<node> children);
// A "JUNK" chunk of size zero bytes.
node junk(size_t size);

bytes to_bytes(const node& n);

// A body's size as its 32-bit size field holds it. Throws std::length_error for one that does
// not fit: such a tree cannot be written truthfully.
uint32_t checked_size(uint64_t size);

// The first node, depth first and in file order, whose identifier is id or that is a list of
// type id; null when there is none. For patching a built tree before it is written.
node* find(node& root, fourcc id);
const node* find(const node& root, fourcc id);

}  // namespace avi_writer
