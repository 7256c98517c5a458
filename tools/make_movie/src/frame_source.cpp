#include "make_movie/frame_source.h"

namespace make_movie {

indexed_picture frame_source::indexed_frame(size_t n) const
{
    return to_indexed(rgb_frame(n), colours());
}

}  // namespace make_movie
