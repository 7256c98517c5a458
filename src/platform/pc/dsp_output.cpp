#include "platform/pc/dsp_output.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t silence = 0x80;

}  // namespace

bool dsp_output::clocked_by_sink() const
{
    return source_ == time_source::real && sink_ != nullptr && sink_->is_clock();
}

uint32_t dsp_output::sample_rate() const
{
    const uint64_t frame_us = uint64_t{byte_period_us_} * static_cast<uint64_t>(channels_);
    return static_cast<uint32_t>((2'000'000 / frame_us + 1) / 2);
}

void dsp_output::start_block(uint32_t length, uint32_t byte_period_us, int channels,
                             uint64_t now_us)
{
    const bool follows = clocked_by_sink() ? sink_->queued_bytes() > 0 : now_us <= output_end_us_;
    if (played_any_ && !follows)
        ++idle_starts_;
    next_tick_us_ = played_any_ && follows && !clocked_by_sink() ? output_end_us_ : now_us;
    in_block_ = length > 0;
    paused_ = false;
    remaining_ = length;
    byte_period_us_ = std::max<uint32_t>(byte_period_us, 1);
    channels_ = channels == 2 ? 2 : 1;
}

void dsp_output::resume(uint64_t now_us)
{
    if (!paused_)
        return;
    paused_ = false;
    next_tick_us_ = std::max(next_tick_us_, now_us);
}

uint64_t dsp_output::block_end_us() const
{
    if (!running() || remaining_ == 0 || clocked_by_sink())
        return UINT64_MAX;
    return next_tick_us_ + uint64_t{byte_period_us_} * (remaining_ - 1);
}

bool dsp_output::run_until(uint64_t now_us)
{
    if (!running())
        return false;
    if (clocked_by_sink() ? run_on_sink(now_us) : run_on_clock(now_us)) {
        in_block_ = false;
        return true;
    }
    return false;
}

bool dsp_output::run_on_clock(uint64_t now_us)
{
    while (remaining_ > 0 && next_tick_us_ <= now_us) {
        const uint64_t due = (now_us - next_tick_us_) / byte_period_us_ + 1;
        const size_t want =
            static_cast<size_t>(std::min<uint64_t>({due, remaining_, buffer_.size()}));
        const size_t got = transfer(want, next_tick_us_);
        next_tick_us_ += uint64_t{byte_period_us_} * got;
        if (got < want) {
            // The channel did not answer (masked, or past its terminal count): the DSP
            // keeps asking, one tick at a time, and its output is silent meanwhile.
            if (remaining_ > 0)
                next_tick_us_ = now_us + byte_period_us_;
            break;
        }
    }
    return remaining_ == 0;
}

bool dsp_output::run_on_sink(uint64_t now_us)
{
    const uint64_t target = std::max<uint64_t>(clock_sink_queue_us / byte_period_us_, 1);
    uint64_t queued = sink_->queued_bytes();
    while (remaining_ > 0 && queued < target) {
        const size_t want =
            static_cast<size_t>(std::min<uint64_t>({target - queued, remaining_, buffer_.size()}));
        const size_t got = transfer(want, now_us + queued * byte_period_us_);
        queued += got;
        if (got < want)
            break;
    }
    return remaining_ == 0;
}

size_t dsp_output::transfer(size_t want, uint64_t start_us)
{
    const size_t got = dma_.take(channel_, buffer_.data(), want);
    if (got == 0)
        return 0;
    remaining_ -= static_cast<uint32_t>(got);
    bytes_played_ += got;
    played_any_ = true;
    output_end_us_ = start_us + uint64_t{byte_period_us_} * got;
    if (muted_)
        std::memset(buffer_.data(), silence, got);
    if (sink_ != nullptr) {
        const uint32_t rate = sample_rate();
        if (rate != announced_rate_ || channels_ != announced_channels_) {
            sink_->set_format(rate, channels_);
            announced_rate_ = rate;
            announced_channels_ = channels_;
        }
        sink_->play(buffer_.data(), got, start_us);
    }
    return got;
}
