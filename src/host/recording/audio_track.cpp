#include "host/recording/audio_track.h"

#include <cmath>

namespace {

constexpr uint8_t silence = 0x80;

}  // namespace

void audio_track::set_format(uint32_t sample_rate, int channels)
{
    if (format_fixed_ || sample_rate == 0)
        return;
    rate_ = sample_rate;
    channels_ = channels == 2 ? 2 : 1;
    format_fixed_ = true;
}

void audio_track::play(const uint8_t* samples, size_t count, uint64_t start_us)
{
    if (count == 0 || finished_ || !error_.empty())
        return;
    if (!writer_) {
        format_fixed_ = true;
        writer_ = wav_writer::create(file_, rate_, channels_, &error_);
        if (!writer_)
            return;
    }
    // A gap shorter than half a frame is the rounding of the card's rate to whole hertz,
    // not silence. Bytes that start before the end of the last ones follow them.
    const double start = static_cast<double>(start_us);
    if (start > end_us_) {
        const double frames = std::round((start - end_us_) * bytes_per_us() / frame_bytes());
        if (frames > 0 &&
            !writer_->append_repeated(silence, static_cast<uint64_t>(frames) * frame_bytes()))
            return;
        end_us_ = start;
    }
    if (!writer_->append(samples, count))
        return;
    end_us_ += static_cast<double>(count) / bytes_per_us();
}

bool audio_track::finish(std::string* error)
{
    finished_ = true;
    if (writer_) {
        std::string reason;
        const bool finished = writer_->finish(&reason);
        writer_.reset();
        if (!finished && error_.empty())
            error_ = reason;
    }
    if (!error_.empty()) {
        *error = error_;
        return false;
    }
    return true;
}
