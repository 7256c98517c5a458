// The card's sound on the page's audio output (WebAudio), in real time. The output is the
// card's clock, as the window's audio device is: the DSP keeps a few tens of milliseconds
// queued here and takes its next DMA bytes as the output plays them.
#pragma once

#include "platform/pc/audio_sink.h"

class page_audio_sink final : public audio_sink {
public:
    void set_format(uint32_t sample_rate, int channels) override;
    void play(const uint8_t* samples, size_t count, uint64_t start_us) override;
    bool is_clock() const override { return true; }
    size_t queued_bytes() const override;

    // At exit: lets the sound queued play out, a second at most.
    void finish();
};
