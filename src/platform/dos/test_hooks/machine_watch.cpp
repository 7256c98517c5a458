#include <cstdlib>

#include "automation/report_lines.h"
#include "platform/dos/dos_runtime.h"
#include "platform/dos/test_hooks.h"
#include "platform/dos/test_hooks/hook_jobs.h"
#include "platform/platform.h"

namespace {

uint32_t vectors_at_start[256];
uint8_t pic_masks_at_start[2];
constexpr uint8_t mixer_registers[] = {0x04, 0x0A, 0x0C, 0x0E, 0x22, 0x26, 0x28, 0x2E};
uint8_t mixer_at_start[sizeof mixer_registers];
uint16_t mixer_base = 0;

// The 8237's channels 0-3 as the program's writes left them.
bool dma_masked[4] = {true, true, true, true};
bool dma_flip_flop = false;
uint16_t dma_count[4];
bool dma_used[4];
uint32_t audio_bytes = 0;  // bytes of the blocks started, less what the last did not move
uint32_t last_block[4];

uint16_t read_dma_count(int channel)
{
    port_out(0x0C, 0);
    const uint8_t low = port_in(static_cast<uint16_t>(channel * 2 + 1));
    const uint8_t high = port_in(static_cast<uint16_t>(channel * 2 + 1));
    return static_cast<uint16_t>(low | high << 8);
}

void read_mixer(uint8_t* out)
{
    for (size_t i = 0; i < sizeof mixer_registers; ++i) {
        port_out(static_cast<uint16_t>(mixer_base + 4), mixer_registers[i]);
        out[i] = port_in(static_cast<uint16_t>(mixer_base + 5));
    }
}

uint16_t blaster_port()
{
    const char* blaster = get_environment("BLASTER");
    if (blaster == nullptr)
        return 0;
    for (const char* p = blaster; *p != 0; ++p)
        if ((*p == 'A' || *p == 'a') && (p == blaster || p[-1] == ' '))
            return static_cast<uint16_t>(std::strtol(p + 1, nullptr, 16));
    return 0;
}

}  // namespace

void machine_watch_start()
{
    for (unsigned n = 0; n < 256; ++n)
        vectors_at_start[n] = peek32(n * 4);
    pic_masks_at_start[0] = port_in(0x21);
    pic_masks_at_start[1] = port_in(0xA1);
    mixer_base = blaster_port();
    if (mixer_base != 0)
        read_mixer(mixer_at_start);
}

void port_written(uint16_t port, uint8_t value)
{
    if (port == 0x0C) {
        dma_flip_flop = false;
    } else if (port <= 0x07 && (port & 1)) {
        const int channel = port >> 1;
        dma_count[channel] = dma_flip_flop
                                 ? static_cast<uint16_t>((dma_count[channel] & 0x00FF) | value << 8)
                                 : static_cast<uint16_t>((dma_count[channel] & 0xFF00) | value);
        dma_flip_flop = !dma_flip_flop;
    } else if (port <= 0x07) {
        dma_flip_flop = !dma_flip_flop;
    } else if (port == 0x0A) {
        const int channel = value & 3;
        const bool mask = value & 4;
        if (!mask && dma_masked[channel]) {
            last_block[channel] = dma_count[channel];
            audio_bytes += dma_count[channel] + 1u;
            dma_used[channel] = true;
        }
        dma_masked[channel] = mask;
    } else if (port == 0x0F) {
        for (int channel = 0; channel < 4; ++channel)
            dma_masked[channel] = value & (1 << channel);
    }
}

void report_machine(report_lines& lines)
{
    lines.list_begins("vectors_changed");
    for (unsigned n = 0; n < 256; ++n)
        if (peek32(n * 4) != vectors_at_start[n])
            lines.list_hex_byte(static_cast<uint8_t>(n));
    lines.list_ends();
    lines.mask_pair("pic_masks", port_in(0x21), port_in(0xA1));
    lines.mask_pair("pic_masks_boot", pic_masks_at_start[0], pic_masks_at_start[1]);
    lines.list_begins("mixer_changed");
    if (mixer_base != 0) {
        uint8_t now[sizeof mixer_registers];
        read_mixer(now);
        for (size_t i = 0; i < sizeof mixer_registers; ++i)
            if (now[i] != mixer_at_start[i])
                lines.list_hex_byte(mixer_registers[i]);
    }
    lines.list_ends();
    lines.list_begins("dma_masked");
    for (unsigned channel = 0; channel < 4; ++channel)
        if (dma_masked[channel])
            lines.list_count(channel);
    lines.list_ends();
    // Playing: a channel the card used still moves its count.
    bool playing = false;
    uint32_t left_over = 0;
    for (int channel = 0; channel < 4; ++channel) {
        if (!dma_used[channel])
            continue;
        const uint16_t before = read_dma_count(channel);
        for (int i = 0; i < 20; ++i)
            wait_1ms();
        const uint16_t after = read_dma_count(channel);
        playing = playing || before != after;
        // The count reads FFFFh once the block is done; otherwise count + 1 bytes are left.
        const uint32_t remaining = after == 0xFFFF ? 0 : after + 1u;
        left_over += remaining < last_block[channel] ? remaining : last_block[channel];
    }
    lines.word("dsp_playing", playing ? "yes" : "no");
    lines.count("audio_bytes", audio_bytes - left_over);
}
