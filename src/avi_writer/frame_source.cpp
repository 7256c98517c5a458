/*
 * Derives a source's indexed frames from its rgb_frame and colours().
 */
#include "avi_writer/frame_source.h"

namespace avi_writer {

indexed_picture frame_source::indexed_frame(size_t n) const
{
    return to_indexed(rgb_frame(n), colours());
}

}  // namespace avi_writer
