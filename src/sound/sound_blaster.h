// A Sound Blaster or Sound Blaster Pro compatible card, driven through its ports, the first
// 8237 DMA controller and the two 8259 interrupt controllers.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct sb_state_record {
    uint16_t port;         // I/O base, BLASTER letter A
    uint16_t irq;          // interrupt line 0..15, letter I
    uint16_t dma;          // 8-bit DMA channel 0..3, letter D
    uint16_t dsp_version;  // major * 100 + minor
    uint16_t channels;     // 1 or 2, chooses the block commands
    uint16_t mixer_saved;
    uint16_t handler_installed;
    uint8_t saved_mixer[256];
    interrupt_handler saved_vector;
    uint16_t saved_irq_enabled;
};

// Before BLASTER is read: 220h, line 7, channel 1, mono.
inline constexpr sb_state_record sb_initial_state = {0x220, 7, 1, 0, 1, 0, 0, {}, nullptr, 0};

extern sb_state_record sb_state;

// Reads BLASTER into port, irq and dma (unset letters keep their values).
void sb_parse_blaster(const char* value);
int sb_detect();
void sb_reset_dsp();
// Both give up after a second without an answer, so a card that stops answering cannot
// hang the player; the read then gives 0.
void sb_dsp_write(uint8_t value);
uint8_t sb_dsp_read();
uint8_t sb_mixer_read(uint8_t index);
void sb_mixer_write(uint8_t index, uint8_t value);
void sb_speaker(int on);
void sb_halt_dma();
void sb_pic_enable_irq(uint16_t line, int enable);
int sb_pic_irq_enabled(uint16_t line);
void sb_pic_eoi();
void sb_install_handler(interrupt_handler handler);
void sb_remove_handler();
void sb_shutdown();
// Rate and channel count must have a product between 1 and 1,000,000.
void sb_set_rate(uint32_t rate, uint16_t count);
void sb_start_dma(uint32_t physical, uint16_t length);
uint16_t sb_dma_count();
uint16_t sb_dma_count_ack();
far_pointer sb_alloc_dma_buffer(uint32_t size, uint32_t* physical);

// The card's interrupt vector for its line.
uint8_t sb_vector();
