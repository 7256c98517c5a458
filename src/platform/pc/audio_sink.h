// Where the sound card's output goes: the recorder's audio.wav in simulated time, the
// host's audio device in real time. The card calls it on the program's thread.
#pragma once

#include <cstddef>
#include <cstdint>

class audio_sink {
public:
    virtual ~audio_sink() = default;

    // The DSP's output format, before the first bytes in it: samples per second per
    // channel, and 1 or 2 channels (interleaved left, right).
    virtual void set_format(uint32_t sample_rate, int channels) = 0;

    // 8-bit unsigned samples the DSP has output, the first of them at virtual time
    // `start_us`. Time between the end of one call's bytes and the next call's start is
    // silence (80h): the card was idle.
    virtual void play(const uint8_t* samples, size_t count, uint64_t start_us) = 0;

    // An audio device is the card's clock in real time: the DSP keeps a few tens of
    // milliseconds queued in it and takes its next DMA bytes as the device drains.
    virtual bool is_clock() const { return false; }
    // Bytes accepted but not yet heard (for a clock sink).
    virtual size_t queued_bytes() const { return 0; }
};

// The sink is not owned and must outlive the machine's use; nullptr drops the sound.
void machine_set_audio_sink(audio_sink* sink);
