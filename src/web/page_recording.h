// For tests in simulated time: what the recorder would keep, handed to the page (a test
// under node) as it happens: each capture's video memory and DAC, and the card's output
// with its virtual start time. The test writes them down and holds them against the
// desktop player's recording.
#pragma once

#include "platform/pc/audio_sink.h"
#include "platform/pc/machine.h"

class page_recording final : public machine_observer, public audio_sink {
public:
    void capture(uint64_t index) override;
    void set_format(uint32_t sample_rate, int channels) override;
    void play(const uint8_t* samples, size_t count, uint64_t start_us) override;
};
