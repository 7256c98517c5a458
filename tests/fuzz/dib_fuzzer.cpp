// Uncompressed frames of any bit count, plain, gray and dithered.
#include "avi/data_dispatch.h"
#include "frame_harness.h"
#include "video/renderers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (load_frame(data, size, "dib "))
        render_frame(frame_uncompressed);
    return 0;
}
