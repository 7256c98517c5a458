// Raw YVU9 frames, in colour, dithered and in gray.
#include "avi/data_dispatch.h"
#include "frame_harness.h"
#include "video/renderers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (load_frame(data, size, "yvu9"))
        render_frame(frame_raw_yvu9);
    return 0;
}
