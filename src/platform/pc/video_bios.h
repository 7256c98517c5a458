// Interrupt 10h: the video mode.
#pragma once

#include <cstdint>

struct pc_machine;

// Mode 13h clears video memory unless bit 7 of `mode` asks to keep it; leaving 13h
// captures the screen first. The text cursor goes home and the observers hear of it.
void bios_set_video_mode(pc_machine& m, uint8_t mode);
