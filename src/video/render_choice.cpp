#include <cstring>

#include "avi/data_dispatch.h"
#include "avi/movie_state.h"
#include "video/renderers.h"

namespace {

bool codec_is(const char* code) { return std::memcmp(movie_state.codec_fourcc, code, 4) == 0; }

void render_compressed()
{
    const movie_state_record& state = movie_state;
    if (!draws_compressed_codec(state.codec_fourcc))
        show_unsupported_codec();
    else if (codec_is("rle "))
        draw_rle8();
    else if (state.bit_count == 8)
        draw_msvc8();
    else if (state.gray_mode)
        draw_msvc16_gray();
    else if (state.dither_mode)
        draw_msvc16_dither();
    else
        draw_msvc16();
}

}  // namespace

bool draws_compressed_codec(const char* codec)
{
    return std::memcmp(codec, "rle ", 4) == 0 || std::memcmp(codec, "msvc", 4) == 0;
}

void render_frame(frame_kind kind)
{
    switch (kind) {
    case frame_uncompressed:
        draw_dib();
        break;
    case frame_compressed:
        render_compressed();
        break;
    case frame_raw_yvu9:
        if (movie_state.gray_mode)
            draw_yvu9_gray();
        else
            draw_yvu9_color();
        break;
    case frame_rle:
        draw_rle8();
        break;
    case frame_indeo:
    default:
        show_unsupported_codec();
        break;
    }
}
