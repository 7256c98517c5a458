// The display hardware's state: the BIOS video mode and the 256 registers of the VGA DAC.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr uint8_t graphics_mode = 0x13;  // screen_width x screen_height, 256 colours
constexpr uint8_t text_mode = 0x03;      // 80 x 25 colour text

// Mode 13h's rows (screen_width x screen_height, in platform.h) in the 64 KiB video window.
constexpr uint16_t screen_stride = screen_width;  // bytes from one row to the next
constexpr uint32_t screen_window_bytes = 0x10000;

void enter_graphics_mode();
void restore_text_mode();
// Loads `count` registers from `first` with red, green, blue triples of 0..63. Nothing
// reaches the DAC in report mode.
void set_dac_palette(uint16_t first, uint16_t count, const uint8_t* rgb6);
void load_gray_palette();
void load_cube_palette();
// Reads one 'pc' chunk of `size` data bytes into frame_buffer and applies it.
void apply_palette_change(movie_file* file, uint32_t size);
