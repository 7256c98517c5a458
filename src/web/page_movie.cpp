#include "web/page_movie.h"

#include <algorithm>
#include <cstring>

#include "web/page_calls.h"

bool page_movie::fill(uint64_t offset, size_t count)
{
    const uint64_t left = offset < size_ ? size_ - offset : 0;
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(std::max(count, window_bytes), left));
    window_.resize(want);
    window_offset_ = offset;
    size_t got = 0;
    while (got < want) {
        const int piece = page_movie_read(static_cast<double>(offset + got), window_.data() + got,
                                          static_cast<int>(want - got));
        if (piece <= 0)
            break;
        got += static_cast<size_t>(piece);
    }
    window_.resize(got);
    return got > 0;
}

size_t page_movie::read_at(uint64_t offset, void* to, size_t count)
{
    if (count == 0 || offset >= size_)
        return 0;
    const bool inside =
        offset >= window_offset_ && offset + count <= window_offset_ + window_.size();
    if (!inside && !fill(offset, count))
        return 0;
    const size_t from = static_cast<size_t>(offset - window_offset_);
    const size_t given = std::min(count, window_.size() - from);
    std::memcpy(to, window_.data() + from, given);
    return given;
}
