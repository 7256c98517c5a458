#include "convert/sound_stream.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace convert {

namespace {

constexpr uint8_t silence = 0x80;

}  // namespace

sound_stream::sound_stream(const std::string& path, const source_survey& survey, uint16_t channels,
                           uint32_t samples_per_sec)
    : source_(open_source(path, survey.audio)),
      decoder_(open_decoder(*source_->streams[survey.audio])),
      stream_(survey.audio),
      base_(source_->streams[survey.audio]->time_base),
      start_(survey.video_start),
      channels_(channels),
      rate_(samples_per_sec),
      packet_(new_packet()),
      frame_(new_frame())
{
}

void sound_stream::resample(const AVFrame* frame)
{
    if (!resampler_) {
        AVChannelLayout in_layout{};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in_layout, frame->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&in_layout, &frame->ch_layout);
        AVChannelLayout out_layout{};
        av_channel_layout_default(&out_layout, channels_);
        SwrContext* made = nullptr;
        const int error =
            swr_alloc_set_opts2(&made, &out_layout, AV_SAMPLE_FMT_U8, int(rate_), &in_layout,
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in_layout);
        resampler_.reset(made);
        if (error < 0 || swr_init(made) < 0)
            throw convert_error("cannot resample the sound: " +
                                ffmpeg_reason(error < 0 ? error : AVERROR(EINVAL)));
    }
    const int in_count = frame ? frame->nb_samples : 0;
    const int room = swr_get_out_samples(resampler_.get(), in_count);
    if (room <= 0)
        return;
    const size_t before = waiting_.size();
    waiting_.resize(before + size_t(room) * channels_);
    uint8_t* out = waiting_.data() + before;
    const int made =
        swr_convert(resampler_.get(), &out, room,
                    frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in_count);
    if (made < 0)
        throw convert_error("cannot resample the sound: " + ffmpeg_reason(made));
    waiting_.resize(before + size_t(made) * channels_);
}

bool sound_stream::decode_more()
{
    while (!ended_) {
        const int got = avcodec_receive_frame(decoder_.get(), frame_.get());
        if (got >= 0) {
            if (!placed_) {
                placed_ = true;
                const int64_t stamp = frame_->best_effort_timestamp != AV_NOPTS_VALUE
                                          ? frame_->best_effort_timestamp
                                          : frame_->pts;
                const double at = stamp == AV_NOPTS_VALUE ? start_ : seconds(stamp, base_);
                const int64_t offset = std::llround((at - start_) * rate_);
                if (offset > 0)
                    waiting_.insert(waiting_.end(), size_t(offset) * channels_, silence);
                else
                    skip_ = -offset;
            }
            const size_t before = waiting_.size();
            resample(frame_.get());
            av_frame_unref(frame_.get());
            if (waiting_.size() > before)
                return true;
            continue;
        }
        if (got == AVERROR_EOF) {
            if (resampler_)
                resample(nullptr);
            ended_ = true;
            return !waiting_.empty();
        }
        if (got != AVERROR(EAGAIN))
            throw convert_error("the sound does not decode: " + ffmpeg_reason(got));
        if (draining_)
            continue;
        feed_decoder(source_.get(), decoder_.get(), packet_.get(), stream_, &draining_);
    }
    return false;
}

avi_writer::bytes sound_stream::take(size_t count)
{
    avi_writer::bytes out;
    out.reserve(count);
    while (out.size() < count) {
        if (taken_ == waiting_.size()) {
            waiting_.clear();
            taken_ = 0;
            if (!decode_more())
                break;
        }
        if (skip_ > 0) {
            const size_t drop = std::min(waiting_.size() - taken_, size_t(skip_) * channels_);
            taken_ += drop;
            skip_ -= int64_t(drop / channels_);
            continue;
        }
        const size_t give = std::min(count - out.size(), waiting_.size() - taken_);
        out.insert(out.end(), waiting_.begin() + long(taken_),
                   waiting_.begin() + long(taken_ + give));
        taken_ += give;
    }
    out.resize(count, silence);
    return out;
}

}  // namespace convert
