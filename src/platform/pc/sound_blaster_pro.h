// A Sound Blaster Pro compatible card: its DSP and mixer at 16 ports from the base, its
// 8-bit DMA on one channel of the first 8237 and its interrupt on one line of the 8259s.
// The FM synthesiser's ports (+0 to +3, +8, +9) answer nothing.
#pragma once

#include <cstdint>

#include "platform/pc/card_settings.h"
#include "platform/pc/clock.h"
#include "platform/pc/clocked_device.h"
#include "platform/pc/dma_controller.h"
#include "platform/pc/dsp_output.h"
#include "platform/pc/pic_pair.h"
#include "platform/pc/port_bus.h"
#include "platform/pc/sb_dsp.h"
#include "platform/pc/sb_mixer.h"

class sound_blaster_pro : public port_device, public clocked_device {
public:
    static constexpr uint16_t port_count = 16;

    sound_blaster_pro(const card_settings& settings, const virtual_clock& clock,
                      dma_controller& dma, pic_pair& pic);

    uint16_t base() const { return settings_.port; }
    uint16_t last_port() const { return static_cast<uint16_t>(settings_.port + port_count - 1); }

    void set_sink(audio_sink* sink) { output_.set_sink(sink); }

    uint8_t read(uint16_t port) override;
    void write(uint16_t port, uint8_t value) override;
    void run_until(uint64_t now_us) override { dsp_.run_until(now_us); }
    uint64_t next_event_us() const override { return dsp_.next_interrupt_us(); }

    const sb_mixer& mixer() const { return mixer_; }
    const sb_dsp& dsp() const { return dsp_; }
    const dsp_output& output() const { return output_; }

private:
    card_settings settings_;
    const virtual_clock& clock_;
    sb_mixer mixer_;
    dsp_output output_;
    sb_dsp dsp_;
};
