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

void feed_decoder(AVFormatContext* source, AVCodecContext* decoder, AVPacket* packet, int stream,
                  bool* draining)
{
    const int read = av_read_frame(source, packet);
    if (read == AVERROR_EOF) {
        *draining = true;
        avcodec_send_packet(decoder, nullptr);
        return;
    }
    if (read < 0)
        throw convert_error(ffmpeg_reason(read));
    if (packet->stream_index == stream)
        avcodec_send_packet(decoder, packet);
    av_packet_unref(packet);
}

}  // namespace convert
