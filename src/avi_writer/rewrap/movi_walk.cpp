/*
 * Finds a movie's data chunks one at a time, reading their headers through a buffered window and
 * gathering notes about damage. Each call to movi_walk::next goes on from the saved position,
 * keeps a stack of the lists it is inside, and returns a chunk's place without reading its body.
 * The innermost list's end limits each size taken from the file. A read that falls outside the
 * file or fails throws std::runtime_error, which passes through the walk to its caller.
 */
#include "movi_walk.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace avi_writer::rewrap_detail {

namespace {

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

void input_window::read(uint64_t offset, uint8_t* to, size_t count)
{
    // Comparing count with what is left, rather than adding it to offset, cannot wrap around.
    if (offset > size_ || count > size_ - offset)
        throw std::runtime_error("the movie has no bytes at offset " + std::to_string(offset));
    // The window serves a read only if it holds all of it: 65530 bytes into a full window 6
    // remain, so an 8-byte header there causes a refill starting at that header.
    if (offset >= window_start_ && offset - window_start_ <= window_.size() &&
        count <= window_.size() - (offset - window_start_)) {
        std::copy_n(window_.begin() + long(offset - window_start_), count, to);
        return;
    }
    // Goes straight to the caller's buffer and leaves the window as it was, still valid.
    if (count > window_bytes) {
        if (!read_(offset, to, count))
            throw std::runtime_error("the movie cannot be read at offset " +
                                     std::to_string(offset));
        return;
    }
    window_.resize(size_t(std::min<uint64_t>(window_bytes, size_ - offset)));
    window_start_ = offset;
    if (!read_(offset, window_.data(), window_.size())) {
        // A failed read may have overwritten part of the buffer, so it must not serve later reads.
        window_.clear();
        throw std::runtime_error("the movie cannot be read at offset " + std::to_string(offset));
    }
    std::copy_n(window_.begin(), count, to);
}

void note_list::add(std::string note)
{
    if (kept_.size() < most_kept)
        kept_.push_back(std::move(note));
    else
        ++left_out_;
}

std::vector<std::string> note_list::lines() const
{
    std::vector<std::string> out = kept_;
    // 25 notes added give twenty lines, then one that counts 5 more.
    if (left_out_)
        out.push_back(std::to_string(left_out_) + " more notes like these left out");
    return out;
}

std::optional<data_chunk_place> movi_walk::next(input_window& file, note_list* notes)
{
    for (;;) {
        if (depth_ == 0) {
            if (next_list_ >= movi_lists_->size())
                return std::nullopt;
            const file_range& list = (*movi_lists_)[next_list_++];
            at_ = list.begin;
            ends_[0] = list.end;
            resume_[0] = list.end;
            depth_ = 1;
        }
        const uint64_t end = ends_[depth_ - 1];
        // An odd chunk's pad can put at_ one past the end, which is not noted as stray bytes.
        if (at_ >= end || end - at_ < 8) {
            if (at_ < end && notes)
                notes->add(std::to_string(end - at_) + " stray bytes at offset " +
                           std::to_string(at_) + " passed over");
            at_ = resume_[--depth_];
            continue;
        }
        uint8_t head[8];
        file.read(at_, head, 8);
        const fourcc id(head[0], head[1], head[2], head[3]);
        const uint32_t declared = le32(head + 4);
        const uint64_t body = at_ + 8;
        const uint64_t room = end - body;
        uint64_t size = declared;
        if (declared > room) {
            if (notes)
                notes->add(quoted(id) + " at offset " + std::to_string(at_) + " claims " +
                           std::to_string(declared) + " bytes, " + std::to_string(room) +
                           " are there: cut to fit");
            size = room;
        }
        const bool list_id = id == fourcc("RIFF") || id == fourcc("LIST");
        // A writer that could not go back to fill in a list's size leaves it 0: the list
        // runs to the end of what holds it.
        if (list_id && declared < 4 && room >= 4) {
            if (notes)
                notes->add(quoted(id) + " at offset " + std::to_string(at_) +
                           " has no size: taken to run to the end of what holds it");
            size = room;
        }
        // Bodies are padded to an even length: one of 5 bytes at 100 is followed by a header at
        // 106.
        const uint64_t after = body + size + (size & 1);
        if (list_id && size >= 4) {
            uint8_t type[4];
            file.read(body, type, 4);
            // Other lists, and 'rec ' lists nested too deep for the arrays, are stepped over
            // whole.
            if (fourcc(type[0], type[1], type[2], type[3]) == fourcc("rec ") &&
                depth_ < max_depth) {
                ends_[depth_] = body + size;
                resume_[depth_] = after;
                ++depth_;
                at_ = body + 4;
                continue;
            }
            at_ = after;
            continue;
        }
        at_ = after;
        return data_chunk_place{id, body, size};
    }
}

}  // namespace avi_writer::rewrap_detail
