#include "convert/ffmpeg_handles.h"

extern "C" {
#include <libavutil/error.h>
}

namespace convert {

std::string ffmpeg_reason(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(error, text, sizeof text) < 0)
        return "error " + std::to_string(error);
    return text;
}

frame_handle new_frame()
{
    frame_handle frame(av_frame_alloc());
    if (!frame)
        throw std::bad_alloc();
    return frame;
}

packet_handle new_packet()
{
    packet_handle packet(av_packet_alloc());
    if (!packet)
        throw std::bad_alloc();
    return packet;
}

}  // namespace convert
