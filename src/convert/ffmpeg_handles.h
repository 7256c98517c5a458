// Owning handles for FFmpeg's objects, each freed by its own free function.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace convert {

// Why FFmpeg refused: its own words for an error code.
std::string ffmpeg_reason(int error);

// A file FFmpeg cannot open or decode, with FFmpeg's reason.
class convert_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct format_closer {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct codec_closer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct frame_freer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct packet_freer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct graph_freer {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
struct resampler_freer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

using format_handle = std::unique_ptr<AVFormatContext, format_closer>;
using codec_handle = std::unique_ptr<AVCodecContext, codec_closer>;
using frame_handle = std::unique_ptr<AVFrame, frame_freer>;
using packet_handle = std::unique_ptr<AVPacket, packet_freer>;
using graph_handle = std::unique_ptr<AVFilterGraph, graph_freer>;
using resampler_handle = std::unique_ptr<SwrContext, resampler_freer>;

frame_handle new_frame();
packet_handle new_packet();

// The decoder's next packet of `stream` from `source`: packets of other streams are passed
// over, a packet the decoder refuses (damaged data) too, as FFmpeg's own tools do; at the
// source's end the decoder is put to draining and *draining set. Throws convert_error for a
// read that fails.
void feed_decoder(AVFormatContext* source, AVCodecContext* decoder, AVPacket* packet, int stream,
                  bool* draining);

}  // namespace convert
