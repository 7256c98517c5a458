// The unsupported-codec notice: the first four data bytes name the codec, the chunk length
// gives the frame number, and a second notice follows the first as in playback.
#include <cstring>

#include "avi/data_dispatch.h"
#include "avi/movie_state.h"
#include "frame_harness.h"
#include "video/renderers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!load_frame(data, size, "cvid"))
        return 0;
    if (size >= 20)
        std::memcpy(movie_state.codec_fourcc, data + 16, 4);
    movie_state.frame_number = static_cast<uint16_t>(movie_state.chunk_length);
    render_frame(frame_indeo);
    ++movie_state.frame_number;
    render_frame(frame_indeo);
    return 0;
}
