#include "convert/picture_stream.h"

#include <algorithm>

namespace convert {

namespace {

// Seconds past the last decoded picture that a movie may still ask for: its last frame shown
// that long is a file that ended early.
constexpr double cut_short_seconds = 1.0;

double frame_time(const AVFrame& frame, AVRational base)
{
    const int64_t stamp =
        frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
    return stamp == AV_NOPTS_VALUE ? 0 : seconds(stamp, base);
}

// The first frame the decoder gives for one packet decoded on its own.
bool decode_alone(AVCodecContext& decoder, const AVPacket& packet, AVFrame& into)
{
    avcodec_flush_buffers(&decoder);
    if (avcodec_send_packet(&decoder, &packet) < 0)
        return false;
    avcodec_send_packet(&decoder, nullptr);
    bool got = false;
    frame_handle frame = new_frame();
    while (avcodec_receive_frame(&decoder, frame.get()) >= 0) {
        if (!got) {
            av_frame_move_ref(&into, frame.get());
            got = true;
        }
        av_frame_unref(frame.get());
    }
    avcodec_flush_buffers(&decoder);
    return got;
}

}  // namespace

frame_handle sample_palette(const std::string& path, const source_survey& survey, uint32_t width,
                            uint32_t height, size_t samples)
{
    palette_maker maker(width, height);
    // The sample times: the middles of equal parts of the picture's length.
    std::vector<double> wanted;
    const double length = survey.video_end - survey.video_start;
    for (size_t i = 0; i < samples; ++i)
        wanted.push_back(survey.video_start + length * (double(i) + 0.5) / double(samples));
    {
        format_handle source = open_source(path, survey.video);
        codec_handle decoder = open_decoder(*source->streams[survey.video]);
        const AVRational base = source->streams[survey.video]->time_base;
        packet_handle packet = new_packet();
        frame_handle frame = new_frame();
        size_t next = 0;
        double last_key = -1e300;
        while (next < wanted.size() && av_read_frame(source.get(), packet.get()) >= 0) {
            const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (packet->stream_index == survey.video && (packet->flags & AV_PKT_FLAG_KEY) &&
                stamp != AV_NOPTS_VALUE) {
                const double t = seconds(stamp, base);
                // The key frame at or before each sample time: the last one before the next
                // key frame passes it.
                const auto later =
                    std::upper_bound(survey.key_frames.begin(), survey.key_frames.end(), t);
                const double following = later == survey.key_frames.end() ? 1e300 : *later;
                if (t > last_key && following > wanted[next] &&
                    decode_alone(*decoder, *packet, *frame)) {
                    maker.add(*frame);
                    av_frame_unref(frame.get());
                    last_key = t;
                    while (next < wanted.size() && wanted[next] < following)
                        ++next;
                }
            }
            av_packet_unref(packet.get());
        }
    }
    if (maker.empty()) {
        // No key frame decoded alone: the first frames, decoded in order.
        format_handle source = open_source(path, survey.video);
        codec_handle decoder = open_decoder(*source->streams[survey.video]);
        packet_handle packet = new_packet();
        frame_handle frame = new_frame();
        size_t taken = 0;
        while (taken < samples && av_read_frame(source.get(), packet.get()) >= 0) {
            if (packet->stream_index == survey.video &&
                avcodec_send_packet(decoder.get(), packet.get()) >= 0)
                while (taken < samples && avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
                    maker.add(*frame);
                    av_frame_unref(frame.get());
                    ++taken;
                }
            av_packet_unref(packet.get());
        }
    }
    return maker.finish();
}

picture_stream::picture_stream(const std::string& path, const source_survey& survey,
                               const movie_shape& shape, frame_handle palette_picture,
                               const std::string& dither)
    : source_(open_source(path, survey.video)),
      decoder_(open_decoder(*source_->streams[survey.video])),
      stream_(survey.video),
      base_(source_->streams[survey.video]->time_base),
      start_(survey.video_start),
      period_(shape.micro_sec_per_frame / 1e6),
      mapper_(shape.width, shape.height, std::move(palette_picture), dither),
      current_(new_frame()),
      next_(new_frame()),
      packet_(new_packet())
{
    const AVStream& s = *source_->streams[survey.video];
    const AVRational rate = s.avg_frame_rate.num > 0 ? s.avg_frame_rate : s.r_frame_rate;
    const double source_period = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : period_;
    // A frame counts for a time when it starts by then, give or take half a source frame
    // (periods rounded to whole microseconds drift).
    tolerance_ = std::min(source_period, period_) / 2;
}

bool picture_stream::decode_next()
{
    while (true) {
        const int got = avcodec_receive_frame(decoder_.get(), next_.get());
        if (got >= 0)
            return true;
        if (got == AVERROR_EOF)
            return false;
        if (got != AVERROR(EAGAIN))
            throw convert_error("the picture does not decode: " + ffmpeg_reason(got));
        if (draining_)
            return false;
        feed_decoder(source_.get(), decoder_.get(), packet_.get(), stream_, &draining_);
    }
}

bytes picture_stream::frame(size_t k)
{
    const double time = start_ + double(k) * period_ + tolerance_;
    while (!ended_) {
        if (!next_ready_) {
            next_ready_ = decode_next();
            if (!next_ready_) {
                ended_ = true;
                break;
            }
        }
        if (current_->data[0] != nullptr && frame_time(*next_, base_) > time)
            break;
        av_frame_unref(current_.get());
        av_frame_move_ref(current_.get(), next_.get());
        next_ready_ = false;
        ++current_number_;
    }
    if (current_->data[0] == nullptr)
        throw convert_error("no picture of the movie could be decoded");
    // Pictures that stop well before the packets' times said they would (a file cut short
    // or changed since it was opened) end the movie there rather than hold the last one.
    if (ended_ && time - frame_time(*current_, base_) > cut_short_seconds)
        throw convert_error("the picture ends at " +
                            std::to_string(int(frame_time(*current_, base_) - start_)) +
                            " s, before its packets' times said it would (the file was cut short "
                            "or changed)");
    if (mapped_number_ != current_number_) {
        mapped_ = mapper_.map(*current_);
        mapped_number_ = current_number_;
    }
    return mapped_;
}

}  // namespace convert
