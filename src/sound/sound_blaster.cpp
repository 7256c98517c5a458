#include "sound/sound_blaster.h"

#include <cstdlib>

#include "platform/time_of_day.h"

sb_state_record sb_state = sb_initial_state;

namespace {

// The first 8237's channels 0 to 3.
constexpr uint16_t dma_address_port[4] = {0x00, 0x02, 0x04, 0x06};
constexpr uint16_t dma_count_port[4] = {0x01, 0x03, 0x05, 0x07};
constexpr uint16_t dma_page_port[4] = {0x87, 0x83, 0x81, 0x82};
constexpr uint16_t dma_mask_register = 0x0A;
constexpr uint16_t dma_mode_register = 0x0B;
constexpr uint16_t dma_flip_flop_clear = 0x0C;
// Single transfer, address increment, no auto-initialisation, memory to card.
constexpr uint8_t dma_mode_single_read = 0x48;

constexpr uint16_t pic_master_command = 0x20;
constexpr uint16_t pic_master_mask = 0x21;
constexpr uint16_t pic_slave_command = 0xA0;
constexpr uint16_t pic_slave_mask = 0xA1;
constexpr uint8_t pic_end_of_interrupt = 0x20;
// The BIOS sets the master's lines 0-7 to vectors 08h-0Fh, the slave's 8-15 to 70h-77h.
constexpr uint8_t master_vector_base = 0x08;
constexpr uint8_t slave_vector_base = 0x70;
// The count register reads FFFFh once the channel's last byte has gone.
constexpr uint16_t dma_count_done = 0xFFFF;

// Card ports, from the base.
constexpr uint16_t mixer_index = 0x4;
constexpr uint16_t mixer_data = 0x5;
constexpr uint16_t dsp_reset = 0x6;
constexpr uint16_t dsp_read_data = 0xA;
constexpr uint16_t dsp_write = 0xC;
constexpr uint16_t dsp_read_status = 0xE;

// Bit 7 of +0Eh: a byte waits at +0Ah. Bit 7 of +0Ch: the DSP is busy, hold the byte.
constexpr uint8_t dsp_data_waiting = 0x80;
constexpr uint8_t dsp_write_busy = 0x80;
constexpr uint8_t dsp_ready = 0xAA;

// DSP commands.
constexpr uint8_t dsp_single_cycle_output = 0x14;
constexpr uint8_t dsp_set_time_constant = 0x40;
constexpr uint8_t dsp_set_block_size = 0x48;
constexpr uint8_t dsp_high_speed_output = 0x91;
constexpr uint8_t dsp_halt_dma = 0xD0;
constexpr uint8_t dsp_speaker_on = 0xD1;
constexpr uint8_t dsp_speaker_off = 0xD3;
constexpr uint8_t dsp_version = 0xE1;

constexpr int detect_tries = 100;
constexpr uint8_t mixer_output_control = 0x0E;
constexpr uint8_t mixer_stereo_bit = 0x02;

constexpr uint32_t handshake_limit_ms = 1000;

uint16_t card(uint16_t offset) { return static_cast<uint16_t>(sb_state.port + offset); }

// The value right after a letter, as "%x" or "%d" would read it: leading blanks skipped.
void scan_number(const char* text, int base, uint16_t* field)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, base);
    // strtol also takes a sign and "0x"; BLASTER values never carry them, and a field
    // keeps its value when no digits follow the letter.
    if (end != text)
        *field = static_cast<uint16_t>(value);
}

uint16_t mask_port(uint16_t line) { return line > 7 ? pic_slave_mask : pic_master_mask; }

}  // namespace

void sb_parse_blaster(const char* value)
{
    for (const char* c = value; *c != '\0'; ++c) {
        switch (*c) {
        case 'A':
        case 'a':
            scan_number(c + 1, 16, &sb_state.port);
            break;
        case 'I':
        case 'i':
            scan_number(c + 1, 10, &sb_state.irq);
            break;
        case 'D':
        case 'd':
            scan_number(c + 1, 10, &sb_state.dma);
            break;
        default:
            break;
        }
    }
}

int sb_detect()
{
    const char* blaster = get_environment("BLASTER");
    if (blaster == nullptr)
        return 0;
    sb_parse_blaster(blaster);
    // The port tables serve channels 0 to 3 and the vectors lines 0 to 15: a card set
    // elsewhere is taken as absent.
    if (sb_state.dma > 3 || sb_state.irq > 15)
        return 0;

    sb_reset_dsp();
    for (int i = 0; i < detect_tries; ++i) {
        if ((port_in(card(dsp_read_status)) & dsp_data_waiting) &&
            port_in(card(dsp_read_data)) == dsp_ready) {
            sb_dsp_write(dsp_version);
            const uint8_t major = sb_dsp_read();
            const uint8_t minor = sb_dsp_read();
            sb_state.dsp_version = static_cast<uint16_t>(major * 100 + minor);
            for (int index = 0; index < 256; ++index)
                sb_state.saved_mixer[index] = sb_mixer_read(static_cast<uint8_t>(index));
            sb_state.mixer_saved = 1;
            return 1;
        }
    }
    return 0;
}

void sb_reset_dsp()
{
    port_in(card(dsp_read_status));
    port_out(card(dsp_reset), 1);
    for (int i = 0; i < 4; ++i)
        port_in(card(dsp_reset));
    port_out(card(dsp_reset), 0);
}

void sb_dsp_write(uint8_t value)
{
    const uint32_t start = clock_ms();
    while ((port_in(card(dsp_write)) & dsp_write_busy) && clock_ms() - start < handshake_limit_ms) {
    }
    port_out(card(dsp_write), value);
}

uint8_t sb_dsp_read()
{
    const uint32_t start = clock_ms();
    while (!(port_in(card(dsp_read_status)) & dsp_data_waiting))
        if (clock_ms() - start >= handshake_limit_ms)
            return 0;
    return port_in(card(dsp_read_data));
}

uint8_t sb_mixer_read(uint8_t index)
{
    port_out(card(mixer_index), index);
    return port_in(card(mixer_data));
}

void sb_mixer_write(uint8_t index, uint8_t value)
{
    port_out(card(mixer_index), index);
    port_out(card(mixer_data), value);
}

void sb_speaker(int on) { sb_dsp_write(on ? dsp_speaker_on : dsp_speaker_off); }

void sb_halt_dma() { sb_dsp_write(dsp_halt_dma); }

void sb_pic_enable_irq(uint16_t line, int enable)
{
    const uint16_t port = mask_port(line);
    const uint8_t bit = static_cast<uint8_t>(1u << (line & 7));
    const uint8_t mask = port_in(port);
    port_out(port, enable ? static_cast<uint8_t>(mask & ~bit) : static_cast<uint8_t>(mask | bit));
}

int sb_pic_irq_enabled(uint16_t line)
{
    return (port_in(mask_port(line)) & (1u << (line & 7))) ? 0 : 1;
}

void sb_pic_eoi()
{
    if (sb_state.irq > 7)
        port_out(pic_slave_command, pic_end_of_interrupt);
    port_out(pic_master_command, pic_end_of_interrupt);
}

uint8_t sb_vector()
{
    return static_cast<uint8_t>(sb_state.irq < 8 ? master_vector_base + sb_state.irq
                                                 : slave_vector_base + (sb_state.irq - 8));
}

void sb_install_handler(interrupt_handler handler)
{
    sb_state.saved_irq_enabled = static_cast<uint16_t>(sb_pic_irq_enabled(sb_state.irq));
    sb_state.saved_vector = get_vector(sb_vector());
    sb_state.handler_installed = 1;
    sb_pic_enable_irq(sb_state.irq, 0);
    interrupts_off();
    sb_halt_dma();
    set_vector(sb_vector(), handler);
    interrupts_on();
    sb_pic_enable_irq(sb_state.irq, 1);
}

void sb_remove_handler()
{
    sb_state.handler_installed = 0;
    sb_halt_dma();
    port_out(dma_mask_register, static_cast<uint8_t>(sb_state.dma + 4));
    sb_reset_dsp();
    sb_pic_enable_irq(sb_state.irq, 0);
    interrupts_off();
    set_vector(sb_vector(), sb_state.saved_vector);
    interrupts_on();
    sb_pic_enable_irq(sb_state.irq, sb_state.saved_irq_enabled);
}

void sb_shutdown()
{
    sb_halt_dma();
    sb_speaker(0);
    sb_reset_dsp();
    if (sb_state.handler_installed)
        sb_remove_handler();
    if (sb_state.mixer_saved)
        for (int index = 0; index < 256; ++index)
            sb_mixer_write(static_cast<uint8_t>(index), sb_state.saved_mixer[index]);
}

void sb_set_rate(uint32_t rate, uint16_t count)
{
    const uint32_t q = 1000000u / (rate * count);
    const uint8_t time_constant = static_cast<uint8_t>(256 - q);
    sb_state.channels = count;
    const uint8_t saved = sb_state.saved_mixer[mixer_output_control];
    sb_mixer_write(mixer_output_control, count == 2
                                             ? static_cast<uint8_t>(saved | mixer_stereo_bit)
                                             : static_cast<uint8_t>(saved & ~mixer_stereo_bit));
    port_in(card(dsp_read_status));
    sb_dsp_write(dsp_set_time_constant);
    sb_dsp_write(time_constant);
}

void sb_start_dma(uint32_t physical, uint16_t length)
{
    const uint16_t n = static_cast<uint16_t>(length - 1);
    const uint16_t channel = sb_state.dma;
    port_out(dma_mask_register, static_cast<uint8_t>(channel + 4));
    port_out(dma_flip_flop_clear, 0);
    port_out(dma_mode_register, static_cast<uint8_t>(dma_mode_single_read + channel));
    port_out(dma_address_port[channel], static_cast<uint8_t>(physical));
    port_out(dma_address_port[channel], static_cast<uint8_t>(physical >> 8));
    port_out(dma_page_port[channel], static_cast<uint8_t>(physical >> 16));
    port_out(dma_count_port[channel], static_cast<uint8_t>(n));
    port_out(dma_count_port[channel], static_cast<uint8_t>(n >> 8));
    port_out(dma_mask_register, static_cast<uint8_t>(channel));
    if (sb_state.channels == 1) {
        sb_dsp_write(dsp_single_cycle_output);
        sb_dsp_write(static_cast<uint8_t>(n));
        sb_dsp_write(static_cast<uint8_t>(n >> 8));
    } else if (sb_state.channels == 2) {
        sb_dsp_write(dsp_set_block_size);
        sb_dsp_write(static_cast<uint8_t>(n));
        sb_dsp_write(static_cast<uint8_t>(n >> 8));
        sb_dsp_write(dsp_high_speed_output);
    }
}

uint16_t sb_dma_count()
{
    const uint16_t port = dma_count_port[sb_state.dma];
    const uint8_t low = port_in(port);
    const uint8_t high = port_in(port);
    const uint16_t count = static_cast<uint16_t>(low | high << 8);
    if (count == dma_count_done && !sb_state.handler_installed)
        port_in(card(dsp_read_status));
    return count;
}

uint16_t sb_dma_count_ack()
{
    const uint16_t port = dma_count_port[sb_state.dma];
    const uint8_t low = port_in(port);
    const uint8_t high = port_in(port);
    const uint16_t count = static_cast<uint16_t>(low | high << 8);
    if (count == dma_count_done)
        port_in(card(dsp_read_status));
    return count;
}

far_pointer sb_alloc_dma_buffer(uint32_t size, uint32_t* physical)
{
    // The extra 64 KiB + 256 bytes cover the move to a paragraph boundary and, when the
    // buffer would cross a 64 KiB page (the 8237 does not carry into the page register),
    // the move to the next page.
    constexpr uint32_t slack = 65792;
    if (size == 0 || size > UINT32_MAX - slack)
        return {0, 0};
    const far_pointer block = far_alloc(size + slack);
    if (far_is_null(block))
        return {0, 0};
    uint32_t segment = static_cast<uint32_t>(block.segment) + 1;
    const uint32_t start = segment * 16;
    const uint32_t end = start + size;
    if ((start & 0xF0000) != (end & 0xF0000))
        segment = (segment + 0x0FFF) & ~0x0FFFu;
    *physical = segment * 16;
    return {static_cast<uint16_t>(segment), 0};
}
