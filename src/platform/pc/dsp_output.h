// The DSP's 8-bit DMA output: a block's bytes taken from its DMA channel at the DSP's byte
// rate and handed to the audio sink.
//
// Timing. The DSP takes one byte per sample tick, every `byte_period_us` (256 - time
// constant) microseconds, and the byte sounds until the next tick. The block ends when its
// last byte has been taken, which is also when the 8237's count reaches FFFFh. A block
// started before the last byte's tick has run out follows it on the next tick, with no
// gap; one started later begins at once, and the card was idle in between.
//
// On the host clock the bytes come as the clock passes. With a sink that is the card's
// clock (an audio device, in real time), the DSP instead keeps about 40 ms queued in the
// sink and takes its next bytes as the device drains it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/pc/audio_sink.h"
#include "platform/pc/clock.h"
#include "platform/pc/dma_controller.h"

class dsp_output {
public:
    static constexpr uint64_t clock_sink_queue_us = 40'000;

    dsp_output(dma_controller& dma, int channel, time_source source)
        : dma_(dma), channel_(channel), source_(source)
    {
    }

    void set_sink(audio_sink* sink)
    {
        sink_ = sink;
        announced_rate_ = 0;
    }
    // While muted (speaker off) the card's output is silence, though it takes its bytes.
    void set_muted(bool muted) { muted_ = muted; }

    // `length` >= 1 bytes, `channels` 1 or 2 (interleaved left, right).
    void start_block(uint32_t length, uint32_t byte_period_us, int channels, uint64_t now_us);
    // The DSP holds its DMA requests until it is told to continue.
    void pause() { paused_ = true; }
    void resume(uint64_t now_us);
    // The block is abandoned (a DSP reset).
    void stop()
    {
        in_block_ = false;
        paused_ = false;
        remaining_ = 0;
    }

    // Takes the bytes due by `now_us`; true when the block's last byte was taken here.
    bool run_until(uint64_t now_us);

    // When the running block's last byte is due on the host clock, so its end is known ahead;
    // UINT64_MAX while no block runs, or when the sink is the clock.
    uint64_t block_end_us() const;

    bool in_block() const { return in_block_; }
    bool running() const { return in_block_ && !paused_; }
    uint32_t remaining() const { return remaining_; }
    uint64_t bytes_played() const { return bytes_played_; }
    // Block starts that found the output silent: a byte had been played before, and the
    // last one's tick had run out before the block was started (for a clock sink: the
    // sink had nothing left queued).
    uint64_t idle_starts() const { return idle_starts_; }

private:
    bool clocked_by_sink() const;
    bool run_on_clock(uint64_t now_us);
    bool run_on_sink(uint64_t now_us);
    // Takes up to `want` bytes; the sink hears the first at `start_us`.
    size_t transfer(size_t want, uint64_t start_us);
    uint32_t sample_rate() const;

    dma_controller& dma_;
    int channel_;
    time_source source_;
    audio_sink* sink_ = nullptr;
    bool muted_ = false;

    bool in_block_ = false;
    bool paused_ = false;
    uint32_t remaining_ = 0;
    uint32_t byte_period_us_ = 1;
    int channels_ = 1;
    uint64_t next_tick_us_ = 0;
    // When the sound of the last byte handed to the sink ends.
    uint64_t output_end_us_ = 0;
    bool played_any_ = false;

    uint32_t announced_rate_ = 0;
    int announced_channels_ = 0;

    uint64_t bytes_played_ = 0;
    uint64_t idle_starts_ = 0;
    std::array<uint8_t, 4096> buffer_{};
};
