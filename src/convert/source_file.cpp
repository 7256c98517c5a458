#include "convert/source_file.h"

#include <algorithm>
#include <limits>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace convert {

format_handle open_source(const std::string& path, int keep, int keep_too)
{
    AVFormatContext* opened = nullptr;
    if (const int error = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); error < 0)
        throw convert_error(ffmpeg_reason(error));
    format_handle source(opened);
    if (const int error = avformat_find_stream_info(opened, nullptr); error < 0)
        throw convert_error(ffmpeg_reason(error));
    if (keep >= 0)
        for (unsigned i = 0; i < opened->nb_streams; ++i)
            if (int(i) != keep && int(i) != keep_too)
                opened->streams[i]->discard = AVDISCARD_ALL;
    return source;
}

codec_handle open_decoder(const AVStream& stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (codec == nullptr)
        throw convert_error(std::string("FFmpeg has no decoder for ") +
                            avcodec_get_name(stream.codecpar->codec_id));
    codec_handle decoder(avcodec_alloc_context3(codec));
    if (!decoder)
        throw std::bad_alloc();
    if (const int error = avcodec_parameters_to_context(decoder.get(), stream.codecpar); error < 0)
        throw convert_error(ffmpeg_reason(error));
    decoder->pkt_timebase = stream.time_base;
    // One thread decodes 1080p H.264 at about three times 30 frames a second here, on the
    // conversion's own thread beside the player's; two ran twice as fast but held 30 MiB
    // more of frames in flight at 1080p.
    decoder->thread_count = 1;
    if (const int error = avcodec_open2(decoder.get(), codec, nullptr); error < 0)
        throw convert_error(std::string("cannot decode ") + codec->name + ": " +
                            ffmpeg_reason(error));
    return decoder;
}

double seconds(int64_t time, AVRational base) { return double(time) * av_q2d(base); }

namespace {

int chosen_video(const AVFormatContext& source)
{
    for (unsigned i = 0; i < source.nb_streams; ++i) {
        const AVStream& s = *source.streams[i];
        if (s.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(s.disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    throw convert_error("it has no picture stream");
}

int chosen_audio(const AVFormatContext& source, std::optional<int> wanted)
{
    int seen = 0;
    for (unsigned i = 0; i < source.nb_streams; ++i)
        if (source.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            if (seen == wanted.value_or(0))
                return int(i);
            ++seen;
        }
    if (!wanted)
        return -1;
    throw convert_error("it has no audio stream " + std::to_string(*wanted) + " (it has " +
                        std::to_string(seen) +
                        (seen == 1 ? ", numbered 0)" : ", numbered from 0)"));
}

std::string describe(const AVStream& s)
{
    const AVCodecParameters& p = *s.codecpar;
    std::string text = avcodec_get_name(p.codec_id);
    if (p.codec_type == AVMEDIA_TYPE_VIDEO)
        return text + " " + std::to_string(p.width) + "x" + std::to_string(p.height);
    return text + " " + std::to_string(p.sample_rate) + " Hz " +
           std::to_string(p.ch_layout.nb_channels) + " channels";
}

}  // namespace

void check_source(const std::string& path)
{
    format_handle source = open_source(path);
    const int video = chosen_video(*source);
    for (unsigned i = 0; i < source->nb_streams; ++i)
        if (int(i) != video)
            source->streams[i]->discard = AVDISCARD_ALL;
    codec_handle decoder = open_decoder(*source->streams[video]);
    packet_handle packet = new_packet();
    frame_handle frame = new_frame();
    // The first picture, within the packets a decoder with a long delay needs for it.
    for (int packets = 0; packets < 64; ++packets) {
        const int read = av_read_frame(source.get(), packet.get());
        if (read < 0) {
            avcodec_send_packet(decoder.get(), nullptr);
        } else {
            const bool ours = packet->stream_index == video;
            if (ours)
                avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
            if (!ours)
                continue;
        }
        if (avcodec_receive_frame(decoder.get(), frame.get()) >= 0)
            return;
        if (read < 0)
            break;
    }
    throw convert_error("no picture of the movie could be decoded");
}

source_survey survey_source(AVFormatContext& source, std::optional<int> audio_stream)
{
    source_survey survey;
    survey.video = chosen_video(source);
    survey.audio = chosen_audio(source, audio_stream);
    const AVStream& video = *source.streams[survey.video];
    survey.description = describe(video);
    if (survey.audio >= 0)
        survey.description += ", " + describe(*source.streams[survey.audio]);

    const AVRational rate =
        video.avg_frame_rate.num > 0 ? video.avg_frame_rate : video.r_frame_rate;
    const double frame_seconds = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0.04;
    double video_start = std::numeric_limits<double>::infinity();
    double video_end = 0, audio_end = 0;
    packet_handle packet = new_packet();
    while (true) {
        const int error = av_read_frame(&source, packet.get());
        if (error == AVERROR_EOF)
            break;
        if (error < 0)
            throw convert_error(ffmpeg_reason(error));
        const AVStream& s = *source.streams[packet->stream_index];
        const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (stamp != AV_NOPTS_VALUE) {
            const double t = seconds(stamp, s.time_base);
            if (packet->stream_index == survey.video) {
                ++survey.video_packets;
                const double length =
                    packet->duration > 0 ? seconds(packet->duration, s.time_base) : frame_seconds;
                video_start = std::min(video_start, t);
                video_end = std::max(video_end, t + length);
                if (packet->flags & AV_PKT_FLAG_KEY)
                    survey.key_frames.push_back(t);
            } else if (packet->stream_index == survey.audio) {
                audio_end = std::max(audio_end, t + seconds(packet->duration, s.time_base));
            }
        } else if (packet->stream_index == survey.video) {
            ++survey.video_packets;
        }
        av_packet_unref(packet.get());
    }
    if (survey.video_packets == 0)
        throw convert_error("its picture stream holds no frames");
    if (!(video_start < video_end)) {
        // No times at all: the frames one after another at the stream's rate.
        video_start = 0;
        video_end = double(survey.video_packets) * frame_seconds;
    }
    std::sort(survey.key_frames.begin(), survey.key_frames.end());
    survey.video_start = video_start;
    survey.video_end = video_end;
    survey.audio_end = audio_end;
    return survey;
}

}  // namespace convert
