// RLE8 frames.
#include "avi/data_dispatch.h"
#include "frame_harness.h"
#include "video/renderers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Only input that load_frame accepts reaches the renderer; other input just returns.
    if (load_frame(data, size, "rle "))
        render_frame(frame_rle);
    return 0;
}
