#include <cstring>

#include "avi/data_dispatch.h"
#include "avi/movie_state.h"
#include "video/renderers.h"

void render_frame(int kind)
{
    switch (kind) {
    case frame_uncompressed:
        draw_dib();
        break;
    case frame_compressed:
    case frame_raw_yvu9:
    case frame_rle:
        // The compressed formats are drawn once their decoders are in.
        break;
    default:
        show_unsupported_codec();
        break;
    }
}
