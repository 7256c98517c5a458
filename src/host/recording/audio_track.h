// The recording's audio.wav: what the card played, laid on the virtual time line from 0,
// with silence (80h) wherever the card was idle. The file is made with the first byte
// played, so a run in which the card played nothing leaves none.
//
// The first format the card announces is the file's; a later change of rate or channels
// is not followed (the player sets its rate once), and the bytes go on as they come.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/recording/wav_writer.h"
#include "platform/pc/audio_sink.h"

class audio_track : public audio_sink {
public:
    // Until the card announces one: its rate after power-on, mono.
    static constexpr uint32_t default_rate = 8000;

    explicit audio_track(folder_entry file) : file_(std::move(file)) {}

    void set_format(uint32_t sample_rate, int channels) override;
    void play(const uint8_t* samples, size_t count, uint64_t start_us) override;

    // Patches the header and moves the file into place. True when there was nothing to
    // write, or all of it was written; otherwise the first reason is in `error`.
    bool finish(std::string* error);

private:
    uint64_t frame_bytes() const { return static_cast<uint64_t>(channels_); }
    double bytes_per_us() const { return double(rate_) * channels_ / 1e6; }

    folder_entry file_;
    bool format_fixed_ = false;
    uint32_t rate_ = default_rate;
    int channels_ = 1;
    std::unique_ptr<wav_writer> writer_;
    // The virtual time at which the sound written so far ends.
    double end_us_ = 0;
    std::string error_;
    bool finished_ = false;
};
