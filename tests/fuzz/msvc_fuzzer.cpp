// MS Video 1 frames: 8 bits when the bit count says so, else 16 bits plain, gray or dithered.
#include "avi/data_dispatch.h"
#include "frame_harness.h"
#include "video/renderers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (load_frame(data, size, "msvc"))
        render_frame(frame_compressed);
    return 0;
}
