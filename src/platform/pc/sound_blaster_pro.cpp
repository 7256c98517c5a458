#include "platform/pc/sound_blaster_pro.h"

namespace {

constexpr uint16_t mixer_index = 0x4;
constexpr uint16_t mixer_data = 0x5;
constexpr uint16_t dsp_reset = 0x6;
constexpr uint16_t dsp_read_data = 0xA;
constexpr uint16_t dsp_write = 0xC;
constexpr uint16_t dsp_read_status = 0xE;

}  // namespace

sound_blaster_pro::sound_blaster_pro(const card_settings& settings, const virtual_clock& clock,
                                     dma_controller& dma, pic_pair& pic)
    : settings_(settings),
      clock_(clock),
      output_(dma, settings.channel, clock.source()),
      dsp_(output_, mixer_, [&pic, line = settings.line] { pic.raise_line(line); })
{
}

uint8_t sound_blaster_pro::read(uint16_t port)
{
    switch (port - settings_.port) {
    case mixer_index:
        return mixer_.selected();
    case mixer_data:
        return mixer_.read();
    case dsp_read_data:
        return dsp_.read_data();
    case dsp_write:
        return dsp_.write_status();
    case dsp_read_status:
        return dsp_.read_status();
    // A port the card does not drive reads as the floating data bus.
    default:
        return port_bus::floating_bus;
    }
}

void sound_blaster_pro::write(uint16_t port, uint8_t value)
{
    switch (port - settings_.port) {
    case mixer_index:
        mixer_.select(value);
        break;
    case mixer_data:
        mixer_.write(value);
        break;
    case dsp_reset:
        dsp_.write_reset(value);
        break;
    case dsp_write:
        dsp_.write(value, clock_.now_us());
        break;
    default:
        break;
    }
}
