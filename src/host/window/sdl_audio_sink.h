// The card's sound on the host's audio device, in real time. The device is the card's
// clock: the DSP keeps a few tens of milliseconds queued here and takes its next DMA bytes
// as the device plays them.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "host/front_ends/audio_device.h"

class sdl_audio_sink final : public audio_device {
public:
    // nullptr with the reason when no audio device can be opened.
    static std::unique_ptr<sdl_audio_sink> open(std::string* reason);
    ~sdl_audio_sink() override;

    void set_format(uint32_t sample_rate, int channels) override;
    void play(const uint8_t* samples, size_t count, uint64_t start_us) override;
    bool is_clock() const override { return true; }
    size_t queued_bytes() const override;

    void finish() override;

private:
    sdl_audio_sink() = default;
    bool open_device(uint32_t sample_rate, int channels, std::string* reason);
    void close_device();
    uint64_t bytes_per_second() const { return uint64_t{rate_} * static_cast<uint64_t>(channels_); }

    SDL_AudioDeviceID device_ = 0;
    uint32_t rate_ = 0;
    int channels_ = 0;
    bool anything_queued_ = false;
    // Without a device (one that would not open at the DSP's format) the bytes are
    // dropped but still drain at the DSP's rate, so the card keeps its pace.
    size_t dropped_pending_ = 0;
    std::chrono::steady_clock::time_point dropped_since_{};
    bool failure_reported_ = false;
};
